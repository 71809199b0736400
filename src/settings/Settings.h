#pragma once
// The program's options as a value: a map from the setting's name (the
// preferences control's name) to its typed value. A job takes a copy at its
// start; a snapshot is a copy, revert is assignment, compare is ==.

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace trimora {

class Settings {
 public:
  // bool: check boxes; long long: numbers, sliders and choices (the chosen
  // index); string: texts and dates; vector: list boxes (one entry a row).
  using Value = std::variant<bool, long long, std::string, std::vector<std::string>>;

  void set(std::string_view name, Value value);
  bool has(std::string_view name) const;
  const Value* find(std::string_view name) const;

  // Typed reads. A missing setting, or one of another kind, reads as
  // false / 0 / "" / {}.
  bool getBool(std::string_view name) const;
  long long getInt(std::string_view name) const;
  const std::string& getText(std::string_view name) const;
  const std::vector<std::string>& getList(std::string_view name) const;

  const std::map<std::string, Value, std::less<>>& values() const { return values_; }
  bool operator==(const Settings&) const = default;

 private:
  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace trimora
