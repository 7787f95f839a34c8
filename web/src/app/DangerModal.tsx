// Asks before closing the program while a transfer runs.

import { useRef } from "react";
import { Modal } from "../screens/shared/Modal";

// Opens with the focus on "继续传输", so a stray Enter keeps the transfer going.
export function DangerModal({ onDismiss, onForceClose }: { onDismiss: () => void; onForceClose: () => void }) {
  const keepGoing = useRef<HTMLButtonElement>(null);
  return (
    <Modal
      title="危险操作"
      className="danger-modal"
      onClose={onDismiss}
      closeOnOverlay={false}
      initialFocus={keepGoing}
      footer={
        <>
          <button ref={keepGoing} type="button" className="modal-btn primary" onClick={onDismiss}>
            继续传输
          </button>
          <button type="button" className="modal-btn danger" onClick={onForceClose}>
            强制关闭
          </button>
        </>
      }
    >
      <p>正在传输文件，此时关闭软件可能导致：</p>
      <ul>
        <li>设备上的歌曲数据损坏</li>
        <li>传输中断，文件不完整</li>
        <li>设备需重新插拔才能恢复</li>
      </ul>
      <p className="danger-question">确定要强制关闭吗？</p>
    </Modal>
  );
}
