# Sourced by scripts/build and scripts/sanitize: whether a compiler warning in
# the project's own code fails the build. KYVOR_WARNINGS_AS_ERRORS (ON or OFF)
# says so outright; otherwise it does under CI (CI=true) and a build of your
# own keeps warnings as warnings.
warnings_as_errors="${KYVOR_WARNINGS_AS_ERRORS:-$([ "${CI:-}" = true ] && echo ON || echo OFF)}"
