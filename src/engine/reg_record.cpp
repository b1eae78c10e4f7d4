/*
 * Keeps the register-write log: Add appends a name-truncated entry until kCapacity, and Record
 * either appends or overwrites the first entry with the same address.
 */
#include "engine/reg_record.h"

namespace kyvor {

int TRegRecord::Add(const std::string& name, int32_t address, uint8_t newValue,
                    uint8_t oldValue) {
  if (Count() >= kCapacity) return 1;
  TRegChange c;
  c.Name = name.size() > 32 ? name.substr(0, 32) : name;
  c.Address = address;
  c.NewValue = newValue;
  c.OldValue = oldValue;
  items_.push_back(std::move(c));
  return 0;
}

void TRegRecord::Record(const std::string& name, int32_t address, uint8_t newValue,
                        uint8_t oldValue, bool eachWrite) {
  if (!eachWrite) {
    for (TRegChange& c : items_) {
      if (c.Address != address) continue;
      c.NewValue = newValue;
      c.OldValue = oldValue;
      // Only the first matching entry changes; later duplicates stay as they are.
      return;
    }
  }
  // A full log leaves this write unrecorded.
  Add(name, address, newValue, oldValue);
}

}  // namespace kyvor
