// Asks before closing the program while a transfer runs.

export function DangerModal({ onDismiss, onForceClose }: { onDismiss: () => void; onForceClose: () => void }) {
  return (
    <div className="modal-overlay danger-overlay">
      <div className="modal-content danger-modal" role="alertdialog" aria-modal="true">
        <div className="modal-header">
          <span className="modal-title">危险操作</span>
          <button type="button" className="modal-close" onClick={onDismiss} aria-label="关闭">
            ×
          </button>
        </div>
        <div className="modal-body">
          <p>正在传输文件，此时关闭软件可能导致：</p>
          <ul>
            <li>设备上的歌曲数据损坏</li>
            <li>传输中断，文件不完整</li>
            <li>设备需重新插拔才能恢复</li>
          </ul>
          <p className="danger-question">确定要强制关闭吗？</p>
        </div>
        <div className="modal-footer">
          <button type="button" className="modal-btn primary" onClick={onDismiss}>
            继续传输
          </button>
          <button type="button" className="modal-btn danger" onClick={onForceClose}>
            强制关闭
          </button>
        </div>
      </div>
    </div>
  );
}
