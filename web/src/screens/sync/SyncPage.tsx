// Route "sync": the folder-sync rules, with adding, running and deleting them.

import { useCallback, useEffect, useRef, useState } from "react";
import { useDeviceData, useDialogs, useNotify } from "../../app/AppContext";
import { callCommand } from "../../app/commandBridge";
import { useGone } from "../shared/hooks";
import { errorText } from "../shared/types";
import { UnitBadge } from "../shared/UnitSwitch";
import { AddSyncRuleDialog } from "./AddSyncRuleDialog";
import { deletionWarning, ruleDetails, syncReportNotice, type SyncReport, type SyncRule } from "./syncRules";
import "./sync.css";

export function SyncPage() {
  const notify = useNotify();
  const { confirm } = useDialogs();
  const { refreshStorage } = useDeviceData();
  const gone = useGone();
  const [rules, setRules] = useState<SyncRule[]>([]);
  const [loading, setLoading] = useState(false);
  const [runningId, setRunningId] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);
  // Read by the confirm card's action, which may run after the card was opened.
  const running = useRef(false);

  const load = useCallback(async () => {
    setLoading(true);
    try {
      const answer = await callCommand("list_sync_rules");
      if (!gone.current) setRules(answer);
    } catch (error) {
      if (!gone.current) notify(`加载同步规则失败: ${errorText(error)}`);
    }
    if (!gone.current) setLoading(false);
  }, [notify, gone]);

  useEffect(() => {
    void load();
  }, [load]);

  // Marks the rule running around one "run_sync" and what follows its answer; answers the
  // report, or null when another run held the mark or a step failed (its notice shown).
  // A real run carries the deletions the user confirmed, so that it deletes no other song.
  const whileRunning = async (
    rule: SyncRule,
    run: { dryRun: true } | { confirmedDeletes: string[] },
    after: (report: SyncReport) => Promise<void> = async () => {},
  ): Promise<SyncReport | null> => {
    if (running.current) return null;
    running.current = true;
    setRunningId(rule.id);
    try {
      const report = await callCommand("run_sync", { ruleId: rule.id, ...run });
      if (!gone.current) await after(report);
      return report;
    } catch (error) {
      if (!gone.current) notify(`同步失败: ${errorText(error)}`);
      return null;
    } finally {
      running.current = false;
      if (!gone.current) setRunningId(null);
    }
  };

  const runForReal = async (rule: SyncRule, confirmedDeletes: string[]) => {
    await whileRunning(rule, { confirmedDeletes }, async (report) => {
      notify(syncReportNotice(report));
      await load();
      await refreshStorage();
    });
  };

  // A mirror deletes what the folder lacks: a dry run tells first, and songs are deleted only
  // after the user confirms.
  // `button`: the rule's "同步", which the dry run disabled; the card gives the focus back to it.
  const run = async (rule: SyncRule, button: HTMLElement) => {
    const planned = await whileRunning(rule, { dryRun: true });
    if (!planned || gone.current) return;
    const warning = deletionWarning(planned);
    const confirmed = planned.deleted;
    if (warning === null) {
      await runForReal(rule, confirmed);
      return;
    }
    confirm({
      title: "同步将删除歌曲",
      message: warning,
      danger: true,
      confirmText: "确定",
      onConfirm: () => runForReal(rule, confirmed),
      returnFocus: button,
    });
  };

  const remove = (rule: SyncRule) =>
    confirm({
      title: "删除同步规则",
      message: "确认删除此同步规则？此操作不可撤销。",
      danger: true,
      onConfirm: async () => {
        if (running.current) return;
        try {
          await callCommand("delete_sync_rule", { id: rule.id });
          if (!gone.current) await load();
        } catch (error) {
          if (!gone.current) notify(`删除规则失败: ${errorText(error)}`);
        }
      },
    });

  const busy = runningId !== null;
  let body;
  if (loading) body = <div className="loading-text">加载中…</div>;
  else if (rules.length === 0)
    body = (
      <div className="empty-text sync-empty">
        <div>暂无同步规则，点击"添加规则"创建</div>
        <div className="sync-empty-sub">镜像同步：本地文件夹为主，设备完全镜像本地内容</div>
      </div>
    );
  else
    body = (
      <div className="sync-rule-list">
        {rules.map((rule) => (
          <div key={rule.id} className="sync-rule-card">
            <div className="sync-rule-path">{rule.local_path}</div>
            <div className="sync-rule-meta">
              <UnitBadge memUnit={rule.mem_unit} />
              {ruleDetails(rule).map((part) => (
                <span key={part} className="sync-rule-detail">
                  {part}
                </span>
              ))}
            </div>
            <div className="sync-rule-actions">
              <button type="button" className="batch-btn primary" disabled={busy} onClick={(event) => void run(rule, event.currentTarget)}>
                {runningId === rule.id ? "同步中…" : "同步"}
              </button>
              <button type="button" className="batch-btn danger" disabled={busy} onClick={() => remove(rule)}>
                删除
              </button>
            </div>
          </div>
        ))}
      </div>
    );

  return (
    <div className="pane sync-pane">
      <div className="pane-header">
        <span className="pane-title">歌曲同步</span>
        <span className="sync-count">{rules.length} 条规则</span>
        <button type="button" className="batch-btn refresh-btn" disabled={loading} onClick={() => void load()}>
          刷新
        </button>
        <span className="toolbar-spacer" />
        <button type="button" className="batch-btn primary" onClick={() => setAdding(true)}>
          + 添加规则
        </button>
      </div>
      {body}
      {adding && <AddSyncRuleDialog onClose={() => setAdding(false)} onAdded={() => void load()} />}
    </div>
  );
}
