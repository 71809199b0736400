#pragma once
// What the fuzz targets share: the input as a few choice bytes followed by
// the text under test, and the check that stops the fuzzer on a fault.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace trimora::fuzz {

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}
  // The next choice among n (0 once the input is used up).
  std::size_t choose(std::size_t n) {
    if (rest_.empty() || n == 0) return 0;
    const auto c = static_cast<unsigned char>(rest_.front());
    rest_.remove_prefix(1);
    return c % n;
  }
  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
};

// A broken promise of the code under test: reported and ended like a crash.
inline void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace trimora::fuzz
