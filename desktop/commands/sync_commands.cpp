/*
 * Lets the user list, add, delete and run the rules that mirror a local folder to a unit of the
 * player. Each command opens the rule store anew, so no rules are held in memory between calls.
 * Adding and deleting edit the rule list inside the store's modify call, while a run passes the
 * rule's id on to the mirror code together with the device, clock and sleeper.
 */
#include "desktop/commands/sync_commands.h"

#include <algorithm>

#include "desktop/framework/json_reader.h"
#include "desktop/framework/result_json.h"
#include "sync/sync_mirror.h"
#include "sync/sync_rule_id.h"
#include "sync/sync_rule_store.h"

namespace vexan::desktop {

using sync::SyncRule;
using sync::SyncRuleStore;

core::Result<Json> list_sync_rules(CommandContext& /*context*/, const CommandArgs& /*args*/) {
  const auto store = SyncRuleStore::open_default();
  // Without a store the list is simply empty, whereas adding or deleting a rule answers the error
  // from opening it.
  if (!store) return Json::array();
  return to_json_array(store->load());
}

core::Result<Json> add_sync_rule(CommandContext& /*context*/, const CommandArgs& args) {
  // Arguments are checked before the store is opened, so a bad one changes no rule.
  VEXAN_TRY_ASSIGN(std::string local_path, args.local_path("localPath"));
  VEXAN_TRY_ASSIGN(const std::uint8_t mem_unit, args.u8("memUnit"));
  VEXAN_TRY_ASSIGN(const auto playlist_file_no, args.optional_u32("playlistFileNo"));

  VEXAN_TRY_ASSIGN(const SyncRuleStore store, SyncRuleStore::open_default());
  // A new rule gets a fresh id and no last sync time, as it has not run yet.
  SyncRule rule{.id = sync::new_rule_id(),
                .local_path = std::move(local_path),
                .mem_unit = mem_unit,
                .playlist_file_no = playlist_file_no,
                .last_sync_at = std::nullopt};
  VEXAN_TRY(store.modify([&](std::vector<SyncRule>& rules) {
    rules.push_back(std::move(rule));
    return true;
  }));
  return Json();
}

core::Result<Json> delete_sync_rule(CommandContext& /*context*/, const CommandArgs& args) {
  VEXAN_TRY_ASSIGN(const std::string id, args.text("id"));
  VEXAN_TRY_ASSIGN(const SyncRuleStore store, SyncRuleStore::open_default());
  VEXAN_TRY(store.modify([&](std::vector<SyncRule>& rules) {
    // An id that matches no rule removes nothing and still answers like a success.
    std::erase_if(rules, [&](const SyncRule& rule) { return rule.id == id; });
    return true;
  }));
  return Json();
}

core::Result<Json> run_sync(CommandContext& context, const CommandArgs& args) {
  VEXAN_TRY_ASSIGN(const std::string rule_id, args.text("ruleId"));
  VEXAN_TRY_ASSIGN(const std::optional<bool> dry_run,
                   args.read_optional("dryRun", json_reader::read_bool));
  // The deletions the user confirmed after a dry run; a run with them deletes no other song.
  VEXAN_TRY_ASSIGN(const std::optional<std::vector<std::string>> confirmed,
                   args.read_optional("confirmedDeletes", json_reader::read_text_list));
  const auto store = SyncRuleStore::open_default();
  // Without a configuration folder no rule can exist.
  if (!store) return core::CoreError::other("同步规则不存在");
  sync::SyncContext sync_context{context.device_state, context.clock, context.sleeper};
  // Leaving out dryRun means a real run, so a caller who wants a preview has to ask for it.
  const auto mode = dry_run.value_or(false) ? sync::SyncMode::DryRun : sync::SyncMode::Run;
  // The confirmed list stays optional on its way down, which keeps a missing list distinct from an
  // empty one.
  VEXAN_TRY_ASSIGN(const sync::SyncReport report,
                   sync::mirror_sync(sync_context, *store, rule_id, mode, confirmed));
  return sync::to_json(report);
}

}  // namespace vexan::desktop
