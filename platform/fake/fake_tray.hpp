#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/components/tray.hpp"

namespace platform::fake {

// A built tray icon, driven by the test as a user at the status area would.
class FakeTray {
 public:
  FakeTray(AppHandle app, TrayIconOptions options)
      : app_(std::move(app)), options_(std::move(options)) {}

  const TrayIconOptions& options() const { return options_; }
  // The user chooses the menu entry `id`: a check item's mark flips first,
  // as a desktop's menu does. False when the menu holds no such item.
  bool choose(const std::string& id);
  // The pointer at the icon.
  void send(const TrayIconEvent& event);

 private:
  std::weak_ptr<App> app_;
  TrayIconOptions options_;
};

class FakeTrays {
 public:
  Result<void> add(AppHandle app, const TrayIconOptions& options);

  // Test side.
  // Every later icon fails to build with `text`.
  void fail_with(std::string text);
  // The last icon built with `id`, or none.
  std::shared_ptr<FakeTray> find(const std::string& id) const;
  std::size_t count() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<FakeTray>> trays_;
  std::optional<std::string> failure_;
};

}  // namespace platform::fake
