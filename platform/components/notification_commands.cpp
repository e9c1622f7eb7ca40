// Desktop notifications for pages. A desktop shows them at once: nothing is
// scheduled, so nothing is ever pending, and permission is the user's to
// manage in the desktop's own settings.
#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/components/framework_command.hpp"
#include "platform/core/app.hpp"
#include "platform/core/backend.hpp"
#include "platform/core/command_args.hpp"
#include "platform/core/rate_limit.hpp"

namespace platform {

// Compiled in from page_api/notification.js.
extern const std::string_view NOTIFICATION_PAGE_API;

namespace {

// A page may not flood the desktop: its notifications are few a second,
// and their texts no longer than a desktop shows.
constexpr std::size_t MAX_NOTIFICATIONS_PER_SECOND = 5;
// Counted in UTF-8 characters, not bytes; see shortened.
constexpr std::size_t MAX_NOTIFICATION_TEXT = 4096;  // characters

// What the application has shown and not taken back.
struct NotificationLog {
  // Guards active and next_id, since commands run on separate tasks.
  std::mutex mutex;
  std::vector<Notification> active;
  // Ids handed out to notifications that come without one: "1", "2" and so on.
  std::uint64_t next_id = 1;
  // Consulted in send before each notification goes to the backend.
  RateLimit rate{MAX_NOTIFICATIONS_PER_SECOND, std::chrono::seconds(1)};
};

// The first MAX_NOTIFICATION_TEXT characters of UTF-8 `text`, cut between
// two characters.
std::string shortened(std::string text) {
  std::size_t characters = 0;
  // Only lead bytes are counted, since continuation bytes match 10xxxxxx. The cut falls at the
  // lead byte of character 4097, so 4097 one-byte characters keep 4096 and a multi-byte character
  // is never split.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool continues = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
    if (!continues && characters++ == MAX_NOTIFICATION_TEXT) {
      text.resize(i);
      break;
    }
  }
  return text;
}

NotificationLog& log_of(App& app) {
  // The first call keeps its log; later ones find it.
  app.manage(std::make_shared<NotificationLog>());
  return **app.try_state<std::shared_ptr<NotificationLog>>();
}

Result<std::string> id_text(const Json& id, const std::string& command) {
  if (id.is_string()) return id.get<std::string>();
  // An integer becomes its decimal text, so 7 and "7" name the same notification.
  if (id.is_number_integer()) return id.dump();
  return Error{"invalid argument `id` of command " + command + ": expected an integer or a string"};
}

// A title alone, or {title, body, id}.
Result<Notification> notification_of(App& app, Json options, const std::string& command) {
  // A bare string is the title: "Hi" acts as {"title": "Hi"}.
  if (options.is_string()) options = Json{{"title", options}};
  auto title = args::string(options, command, "title");
  if (!title) return title.error();
  auto body = args::optional_string(options, command, "body");
  if (!body) return body.error();
  // Title and body are cut to the text limit; the id is set just below.
  Notification notification{"", shortened(*title), shortened(body->value_or(""))};
  // A null id counts as none and gets the next number from the log.
  if (options.contains("id") && !options["id"].is_null()) {
    auto id = id_text(options["id"], command);
    if (!id) return id.error();
    notification.id = *id;
  } else {
    NotificationLog& log = log_of(app);
    std::lock_guard lock(log.mutex);
    notification.id = std::to_string(log.next_id++);
  }
  return notification;
}

Result<void> send(App& app, const Notification& notification) {
  if (!app.component<component::Notifications>()) return Error{"notifications are not set up"};
  NotificationLog& log = log_of(app);
  // The rate limit is applied with the runtime's clock, before the backend is asked.
  if (!log.rate.take(app.runtime().now()))
    return Error{"too many notifications: at most " + std::to_string(MAX_NOTIFICATIONS_PER_SECOND) +
                 " a second"};
  // A backend failure returns its error and leaves the log as it was.
  if (auto sent = app.backend().send_notification(notification); !sent) return sent;
  std::lock_guard lock(log.mutex);
  // Showing an id again replaces its earlier entry, so active holds one entry per id.
  std::erase_if(log.active, [&](const Notification& n) { return n.id == notification.id; });
  log.active.push_back(notification);
  return ok();
}

void notify(App& app, const CommandCall& call) {
  const Json options =
      call.args.is_object() && call.args.contains("options") ? call.args["options"] : Json(nullptr);
  auto notification = notification_of(app, options, call.name);
  if (!notification) return settle(call, notification.error());
  auto sent = send(app, *notification);
  settle(call, sent ? Result<Json>(nullptr) : Result<Json>(sent.error()));
}

void batch(App& app, const CommandCall& call) {
  const Json* list = call.args.is_object() && call.args.contains("notifications")
                         ? &call.args["notifications"]
                         : nullptr;
  if (!list || !list->is_array())
    return settle(call, Error{"invalid argument `notifications` of command " + call.name +
                              ": expected an array"});
  // Every entry is checked first, so one bad entry rejects the batch before anything is shown.
  std::vector<Notification> all;
  for (const Json& options : *list) {
    auto notification = notification_of(app, options, call.name);
    if (!notification) return settle(call, notification.error());
    all.push_back(std::move(*notification));
  }
  // Sending stops at the first failure, such as the rate limit; the notifications already sent
  // stay shown.
  for (const auto& notification : all)
    if (auto sent = send(app, notification); !sent) return settle(call, sent.error());
  settle(call, Json(nullptr));
}

// The ids of `notifications`: each an id or an object with one.
Result<std::vector<std::string>> ids_of(const CommandCall& call) {
  const Json* list = call.args.is_object() && call.args.contains("notifications")
                         ? &call.args["notifications"]
                         : nullptr;
  if (!list || !list->is_array())
    return Error{"invalid argument `notifications` of command " + call.name +
                 ": expected an array"};
  std::vector<std::string> ids;
  for (const Json& entry : *list) {
    // An entry may be the id itself or an object carrying it: 3, "3" and {"id": 3} all give "3".
    auto id = id_text(entry.is_object() && entry.contains("id") ? entry["id"] : entry, call.name);
    if (!id) return id.error();
    ids.push_back(*id);
  }
  return ids;
}

void remove_active(App& app, const CommandCall& call) {
  auto ids = ids_of(call);
  if (!ids) return settle(call, ids.error());
  for (const auto& id : *ids) {
    // Ids are withdrawn in order. The first backend failure rejects the call, and ids withdrawn
    // before it stay out of the log.
    if (auto withdrawn = app.backend().withdraw_notification(id); !withdrawn)
      return settle(call, withdrawn.error());
    NotificationLog& log = log_of(app);
    std::lock_guard lock(log.mutex);
    std::erase_if(log.active, [&](const Notification& n) { return n.id == id; });
  }
  settle(call, Json(nullptr));
}

void get_active(App& app, const CommandCall& call) {
  NotificationLog& log = log_of(app);
  std::lock_guard lock(log.mutex);
  Json list = Json::array();
  for (const auto& n : log.active)
    list.push_back({{"id", n.id}, {"title", n.title}, {"body", n.body}});
  settle(call, list);
}

// Nothing is scheduled: there is nothing pending to list or cancel.
void get_pending(App&, const CommandCall& call) { settle(call, Json::array()); }

void cancel(App&, const CommandCall& call) {
  auto ids = ids_of(call);
  // Only the ids are checked; nothing else happens.
  settle(call, ids ? Result<Json>(nullptr) : Result<Json>(ids.error()));
}

// Permission always reads as granted, whatever the desktop's settings say.
void granted(App&, const CommandCall& call) { settle(call, Json(true)); }
void granted_state(App&, const CommandCall& call) { settle(call, Json("granted")); }
void check_permissions(App&, const CommandCall& call) {
  settle(call, Json{{"display", "granted"}});
}

// Each entry names its command and its handler, and the rest keep their defaults: run in a task,
// in the default set, with their own permissions. "show" shares notify's handler.
constexpr std::array COMMANDS = {
    FrameworkCommand{"is_permission_granted", granted},
    FrameworkCommand{"request_permission", granted_state},
    FrameworkCommand{"notify", notify},
    // Actions, listeners and channels belong to mobile platforms.
    FrameworkCommand{"register_action_types", unsupported},
    FrameworkCommand{"register_listener", unsupported},
    FrameworkCommand{"cancel", cancel},
    FrameworkCommand{"get_pending", get_pending},
    FrameworkCommand{"remove_active", remove_active},
    FrameworkCommand{"get_active", get_active},
    FrameworkCommand{"check_permissions", check_permissions},
    FrameworkCommand{"show", notify},
    FrameworkCommand{"batch", batch},
    FrameworkCommand{"list_channels", unsupported},
    FrameworkCommand{"delete_channel", unsupported},
    FrameworkCommand{"create_channel", unsupported},
    FrameworkCommand{"permission_state", granted_state},
};

}  // namespace

ComponentSurface notification_surface() {
  return {.key = "notification", .commands = COMMANDS, .page_api = NOTIFICATION_PAGE_API};
}

}  // namespace platform
