#include "settings/Settings.h"

namespace trimora {

void Settings::set(std::string_view name, Value value) {
  auto it = values_.find(name);
  if (it == values_.end())
    values_.emplace(std::string(name), std::move(value));
  else
    it->second = std::move(value);
}

bool Settings::has(std::string_view name) const { return values_.find(name) != values_.end(); }

const Settings::Value* Settings::find(std::string_view name) const {
  auto it = values_.find(name);
  return it == values_.end() ? nullptr : &it->second;
}

bool Settings::getBool(std::string_view name) const {
  const Value* v = find(name);
  const bool* b = v ? std::get_if<bool>(v) : nullptr;
  return b && *b;
}

long long Settings::getInt(std::string_view name) const {
  const Value* v = find(name);
  const long long* n = v ? std::get_if<long long>(v) : nullptr;
  return n ? *n : 0;
}

const std::string& Settings::getText(std::string_view name) const {
  static const std::string empty;
  const Value* v = find(name);
  const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : empty;
}

const std::vector<std::string>& Settings::getList(std::string_view name) const {
  static const std::vector<std::string> empty;
  const Value* v = find(name);
  const auto* l = v ? std::get_if<std::vector<std::string>>(v) : nullptr;
  return l ? *l : empty;
}

}  // namespace trimora
