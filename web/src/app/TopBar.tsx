import { useConnection, useView, useWebdavState } from "./AppContext";
import { BackArrow, GridGlyph, LinesGlyph } from "./icons";
import { MENU } from "./routes";

const LOCK_TITLE = "传输进行中，请等待完成";

export function webdavButtonTitle(running: boolean): string {
  return running ? "WebDAV 运行中，点击停止" : "启动 WebDAV 虚拟U盘并自动挂载";
}

export function paginateTexts(on: boolean): { title: string; label: string } {
  return on
    ? { title: "当前：分页显示，点击切换为全部", label: "切换为全部显示" }
    : { title: "当前：全部显示，点击切换为分页", label: "切换为分页显示" };
}

// While an upload runs every page but the transmission page is locked.
export function menuLocked(action: string, uploading: boolean): boolean {
  return uploading && action !== "transmission";
}

export function TopBar({ uploading }: { uploading: boolean }) {
  const { disconnect } = useConnection();
  const { route, navigate, paginate, togglePaginate } = useView();
  const { webdav, webdavBusy, toggleWebdav } = useWebdavState();
  const running = webdav.type === "running";
  const pageTexts = paginateTexts(paginate);
  return (
    <div className="top-bar">
      <button type="button" className="back-btn" title="断开并返回" onClick={() => void disconnect()}>
        <BackArrow />
      </button>
      <nav className="menu-bar">
        {MENU.map(({ action, label }) => {
          const locked = menuLocked(action, uploading);
          const classes = ["menu-item", route === action ? "active" : "", locked ? "locked" : ""].filter(Boolean).join(" ");
          return (
            <button
              key={action}
              type="button"
              className={classes}
              disabled={locked}
              title={locked ? LOCK_TITLE : undefined}
              onClick={() => !locked && navigate(action)}
            >
              {label}
            </button>
          );
        })}
      </nav>
      <div className="top-bar-right">
        <button
          type="button"
          className={`webdav-btn${running ? " running" : ""}`}
          title={webdavButtonTitle(running)}
          disabled={webdavBusy}
          onClick={() => void toggleWebdav()}
        >
          {webdavBusy ? "…" : "虚拟U盘"}
        </button>
        <button
          type="button"
          className={`paginate-toggle${paginate ? " active" : ""}`}
          title={pageTexts.title}
          aria-label={pageTexts.label}
          aria-pressed={paginate}
          onClick={togglePaginate}
        >
          {paginate ? <GridGlyph /> : <LinesGlyph />}
        </button>
      </div>
    </div>
  );
}
