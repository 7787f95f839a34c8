/*
 * Lists, adds and deletes sync rules for the page. Each command opens the default store anew, and
 * the two that change rules read their arguments first, so a bad argument fails before the store
 * is opened.
 */
#include "desktop/sync_rule_commands.h"

#include <algorithm>

#include "desktop/sync_rule_id.h"
#include "desktop/sync_rule_store.h"

namespace vexan::desktop {

core::Result<Json> list_sync_rules(CommandContext& /*context*/, const CommandArgs& /*args*/) {
  Json answer = Json::array();
  const auto store = SyncRuleStore::open_default();
  // A store that cannot be opened lists as no rules, whereas adding and deleting report that
  // failure.
  if (!store) return answer;
  for (const auto& rule : store->load()) answer.push_back(to_json(rule));
  return answer;
}

core::Result<Json> add_sync_rule(CommandContext& /*context*/, const CommandArgs& args) {
  VEXAN_TRY_ASSIGN(std::string local_path, args.local_path("localPath"));
  VEXAN_TRY_ASSIGN(const std::uint8_t mem_unit, args.u8("memUnit"));
  VEXAN_TRY_ASSIGN(const auto playlist_file_no, args.optional_u32("playlistFileNo"));

  VEXAN_TRY_ASSIGN(const SyncRuleStore store, SyncRuleStore::open_default());
  SyncRule rule{.id = new_rule_id(),
                .local_path = std::move(local_path),
                .mem_unit = mem_unit,
                .playlist_file_no = playlist_file_no,
                .last_sync_at = std::nullopt};
  VEXAN_TRY(store.modify([&](std::vector<SyncRule>& rules) {
    // Moves the rule out of the enclosing function, so this callback is good for one run only.
    rules.push_back(std::move(rule));
    return true;
  }));
  return Json();
}

core::Result<Json> delete_sync_rule(CommandContext& /*context*/, const CommandArgs& args) {
  VEXAN_TRY_ASSIGN(const std::string id, args.text("id"));
  VEXAN_TRY_ASSIGN(const SyncRuleStore store, SyncRuleStore::open_default());
  VEXAN_TRY(store.modify([&](std::vector<SyncRule>& rules) {
    // An id that matches no rule removes nothing, and the command still succeeds, so deleting
    // twice is no error.
    std::erase_if(rules, [&](const SyncRule& rule) { return rule.id == id; });
    return true;
  }));
  return Json();
}

}  // namespace vexan::desktop
