// Route "about": the program's name and version.

import { useView } from "../../app/AppContext";

export function versionText(version: string | null | undefined): string {
  if (version === undefined) return "…";
  return version === null ? "未知" : version;
}

export function AboutPage() {
  const { appVersion } = useView();
  return (
    <div className="pane about-pane">
      <div className="pane-header">
        <span className="pane-title">关于</span>
      </div>
      <div className="about-title">
        <span className="about-name">vexan</span> <span className="about-version">v{versionText(appVersion)}</span>
      </div>
      <div className="about-rows">
        <div className="about-row">
          <span className="about-label">协议</span>
          <span className="about-value">Rio Receiver USB 逆向实现</span>
        </div>
        <div className="about-row">
          <span className="about-label">支持</span>
          <span className="about-value">Rio S50 / S30S · 跨存储歌单 · UTF-8 编码</span>
        </div>
      </div>
    </div>
  );
}
