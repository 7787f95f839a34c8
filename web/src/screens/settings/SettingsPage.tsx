// Route "settings": edits a working copy of the page's settings.

import { useEffect, useRef, useState, type ReactNode } from "react";
import { useNotify, useSettings } from "../../app/AppContext";
import { DEFAULT_SETTINGS, type UiSettings } from "../../app/settings";

export const SAVED_MARK_MS = 1800;

function Switch({ on, disabled, onToggle, label }: { on: boolean; disabled?: boolean; onToggle: () => void; label: string }) {
  return (
    <button
      type="button"
      className={`settings-switch${on ? " on" : ""}`}
      role="switch"
      aria-checked={on}
      aria-pressed={on}
      aria-label={label}
      disabled={disabled}
      onClick={() => {
        if (!disabled) onToggle();
      }}
    />
  );
}

function Row({ label, desc, disabled, children }: { label: string; desc: ReactNode; disabled?: boolean; children: ReactNode }) {
  return (
    <div className={`settings-row${disabled ? " disabled" : ""}`}>
      <div className="settings-text">
        <div className="settings-label">{label}</div>
        <div className="settings-desc">{desc}</div>
      </div>
      {children}
    </div>
  );
}

type Flag = "upload_apply_slug" | "upload_apply_strip" | "strip_parentheses" | "strip_quotes" | "strip_quality_tags";

export function SettingsPage() {
  const { settings, saveSettings } = useSettings();
  const notify = useNotify();
  const [draft, setDraft] = useState<UiSettings>(settings);
  const [savedMark, setSavedMark] = useState(false);
  const markTimer = useRef<number | undefined>(undefined);

  useEffect(() => setDraft(settings), [settings]);
  useEffect(() => () => window.clearTimeout(markTimer.current), []);

  const edit = (patch: Partial<UiSettings>) => {
    window.clearTimeout(markTimer.current);
    setSavedMark(false);
    setDraft((current) => ({ ...current, ...patch }));
  };

  const save = () => {
    saveSettings(draft);
    notify("设置已保存");
    setSavedMark(true);
    window.clearTimeout(markTimer.current);
    markTimer.current = window.setTimeout(() => setSavedMark(false), SAVED_MARK_MS);
  };

  const stripOff = !draft.upload_apply_strip;
  const flag = (key: Flag, label: string, disabled = false) => (
    <Switch on={draft[key]} disabled={disabled} label={label} onToggle={() => edit({ [key]: !draft[key] })} />
  );

  return (
    <div className="pane settings-pane">
      <div className="pane-header">
        <span className="pane-title">设置</span>
        <span className="toolbar-spacer" />
        <button type="button" className="batch-btn" onClick={() => edit({ ...DEFAULT_SETTINGS })}>
          重置为默认
        </button>
        <button type="button" className="batch-btn primary" onClick={save}>
          {savedMark ? "已保存" : "保存设置"}
        </button>
      </div>
      {/* The sections scroll under the header, so the scroll bar never lies over its buttons. */}
      <div className="settings-body">
        <div className="settings-section">
          <div className="settings-section-title">上传文本处理</div>
          <Row label="上传时应用 Slug（中文转拼音）" desc="把歌曲名中的中文转为拼音格式，如「赛马」→「Sai-Ma」">
            {flag("upload_apply_slug", "上传时应用 Slug（中文转拼音）")}
          </Row>
          <Row label="上传时应用去词" desc="移除歌曲名中常见的无关词汇（Hi-Res、4K、原创、引号歌词片段等）">
            {flag("upload_apply_strip", "上传时应用去词")}
          </Row>
          <div className={`settings-subsection${stripOff ? " disabled" : ""}`}>
            <div className="settings-subsection-title">去词规则</div>
            <Row label="去除括号内容" desc="移除 ()、【】、[] 包裹的内容" disabled={stripOff}>
              {flag("strip_parentheses", "去除括号内容", stripOff)}
            </Row>
            <Row label="去除引号歌词片段" desc={'移除结尾中文/英文引号包裹的歌词片段，如「"在百万级播音室大声听"」'} disabled={stripOff}>
              {flag("strip_quotes", "去除引号歌词片段", stripOff)}
            </Row>
            <Row label="去除音质/分辨率标签" desc="移除 Hi-Res、无损、4K、高清、原创 等 B 站下载常见标签" disabled={stripOff}>
              {flag("strip_quality_tags", "去除音质/分辨率标签", stripOff)}
            </Row>
            <div className={`settings-row settings-words${stripOff ? " disabled" : ""}`}>
              <div className="settings-text">
                <div className="settings-label">自定义停用词</div>
                <div className="settings-desc">每行一个词，匹配到的内容将被移除</div>
              </div>
            </div>
            <textarea
              className="custom-stop-words mono"
              rows={5}
              placeholder={"例如：\n原唱\n完整版\n现场版"}
              value={draft.custom_stop_words}
              disabled={stripOff}
              onChange={(event) => edit({ custom_stop_words: event.target.value })}
            />
          </div>
        </div>
        <div className="settings-section">
          <div className="settings-section-title">关于设置</div>
          <div className="settings-note">
            设置存储在浏览器 localStorage 中，卸载或清理浏览器数据将丢失。
            上传文本处理仅作用于新上传的歌曲；对已存在的歌曲，请在歌曲页右键「重命名」或在批量工具栏「更多」中处理。
          </div>
        </div>
      </div>
    </div>
  );
}
