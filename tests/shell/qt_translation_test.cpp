// Qt's own texts in the language of the text table.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <optional>
#include <string>

#include "base/lang.h"
#include "shell/mainwin/qt_translation.h"

namespace kyvor {
namespace {

// Qt's own texts follow the language: Chinese installs Qt's traditional
// Chinese catalogue (simplified on a simplified-Chinese system), English
// removes it again.
TEST(QtTranslation, QtsOwnTextsFollowTheLanguage) {
  ResetLangState();
  auto cancelText = [] {
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Cancel);
    return box.button(QMessageBox::Cancel)->text();
  };
  const QString english = cancelText();
  {
    TQtTranslation qt;
    EXPECT_TRUE(qt.Installed().isEmpty());
    Ky_Lang().SetLanguage(LangChinese);
    EXPECT_EQ(qt.Installed(), "qtbase_zh_TW");
    EXPECT_EQ(cancelText(), QString::fromUtf8("取消"));
    LangState().Env = [](const std::string& name) -> std::optional<std::string> {
      if (name == "LANG") return std::string("zh_CN.UTF-8");
      return std::nullopt;
    };
    Ky_Lang().SetLanguage(LangChinese);
    EXPECT_EQ(qt.Installed(), "qtbase_zh_CN");
    EXPECT_EQ(cancelText(), QString::fromUtf8("取消"));
    Ky_Lang().SetLanguage(LangEnglish);
    EXPECT_TRUE(qt.Installed().isEmpty());
    EXPECT_EQ(cancelText(), english);
    Ky_Lang().SetLanguage(LangChinese);
  }
  EXPECT_EQ(cancelText(), english) << "gone with its owner";
  ResetLangState();
}

}  // namespace
}  // namespace kyvor
