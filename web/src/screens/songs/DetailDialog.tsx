// The detail dialog of one song (hosted by the root view for every page).

import { useEffect, useMemo, useState } from "react";
import { useDialogState, useDialogs } from "../../app/AppContext";
import { callCommand } from "../../app/commandBridge";
import { formatDuration, formatLocalDateTime, formatShortSize, unitBadge } from "../shared/format";
import { Modal } from "../shared/Modal";
import { songDisplayTitle } from "../shared/names";
import type { SongDetail, SongEntry } from "../shared/types";

function orDash(text: string | undefined | null): string {
  return text ? text : "—";
}

// A JPEG made from the answer's bytes, released when the dialog closes.
function useCoverUrl(bytes: number[] | null | undefined): string | null {
  const url = useMemo(() => {
    if (!Array.isArray(bytes) || bytes.length === 0 || typeof URL.createObjectURL !== "function") return null;
    return URL.createObjectURL(new Blob([new Uint8Array(bytes)], { type: "image/jpeg" }));
  }, [bytes]);
  useEffect(() => () => {
    if (url) URL.revokeObjectURL(url);
  }, [url]);
  return url;
}

function Row({ label, value }: { label: string; value: string }) {
  return (
    <div className="detail-row">
      <span className="detail-label">{label}</span>
      <span className="detail-value">{value}</span>
    </div>
  );
}

export function DetailBody({ song, detail }: { song: SongEntry; detail: SongDetail }) {
  const cover = useCoverUrl(detail.cover_art);
  const { id3, technical } = detail;
  return (
    <>
      <div className="detail-cover">{cover ? <img src={cover} alt="封面" /> : <span className="detail-no-cover">无封面</span>}</div>
      <div className="detail-section">
        <div className="detail-section-title">ID3 标签</div>
        <Row label="标题" value={id3?.title || songDisplayTitle(song)} />
        <Row label="艺术家" value={orDash(id3?.artist)} />
        <Row label="专辑" value={orDash(id3?.album)} />
        <Row label="年份" value={orDash(id3?.year)} />
        <Row label="流派" value={orDash(id3?.genre)} />
        <Row label="音轨" value={orDash(id3?.track)} />
        <Row label="作曲" value={orDash(id3?.composer)} />
      </div>
      {technical && (
        <div className="detail-section">
          <div className="detail-section-title">技术参数</div>
          <Row label="时长" value={formatDuration(technical.duration)} />
          <Row label="采样率" value={`${technical.sample_rate} Hz`} />
          <Row label="比特率" value={`${technical.bit_rate} kbps`} />
          <Row label="声道" value={technical.channels === 1 ? "单声道" : "立体声"} />
          <Row label="MPEG 层" value={`Layer ${technical.layer}`} />
        </div>
      )}
      <div className="detail-section">
        <div className="detail-section-title">文件信息</div>
        <Row label="文件号" value={String(song.file_no)} />
        <Row label="大小" value={formatShortSize(song.size)} />
        <Row label="存储" value={unitBadge(song.mem_unit)} />
        <Row label="修改时间" value={formatLocalDateTime(detail.mod_date)} />
      </div>
    </>
  );
}

export function DetailDialog() {
  const { detailSong } = useDialogState();
  const { closeDetail } = useDialogs();
  const [detail, setDetail] = useState<SongDetail | null>(null);
  const [loading, setLoading] = useState(true);

  useEffect(() => {
    if (!detailSong) return;
    let gone = false;
    setDetail(null);
    setLoading(true);
    callCommand("get_song_detail", { fileNo: detailSong.file_no, memUnit: detailSong.mem_unit })
      .then((answer) => {
        if (!gone) setDetail(answer);
      })
      .catch(() => {})
      .finally(() => {
        if (!gone) setLoading(false);
      });
    return () => {
      gone = true;
    };
  }, [detailSong]);

  if (!detailSong) return null;
  return (
    <Modal
      title="详细信息"
      className="detail-modal"
      onClose={closeDetail}
      footer={
        <button type="button" className="modal-btn" onClick={closeDetail}>
          关闭
        </button>
      }
    >
      {loading ? <div className="loading-text">加载中…</div> : detail && <DetailBody song={detailSong} detail={detail} />}
    </Modal>
  );
}
