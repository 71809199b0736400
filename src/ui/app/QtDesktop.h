#pragma once
// The desktop's default handlers through Qt's desktop services.

#include "platform/Desktop.h"

namespace trimora::ui {

class QtDesktop : public platform::Desktop {
 public:
  bool openUrl(const std::string& url) override;
  bool openFile(const std::string& path) override;
  platform::PageOpening openPage(const std::string& path) override;
  bool openTextFile(const std::string& path) override;
};

}  // namespace trimora::ui
