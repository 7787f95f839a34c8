/*
 * Each builder returns one complete HTML document as a string and keeps no state of its own. The
 * connect, songs and upload pages also carry a script that drives the page: call() posts an op
 * with its arguments to the native handler and awaits a JSON text, and outcomes such as 'opened',
 * 'listed' or 'failed' go back the same way. The host steers in the other direction by running the
 * window.bench* functions. Every page ends with the script that posts 'shown', which waits for no
 * reply from the player.
 */
#include "bench/bare_page_html.h"

#include "bench/bare_page_usb.h"

namespace vexan::bench {
namespace {

// Says the page is shown once the frame after its first content has been drawn. Every message
// goes through the one handler that answers.
constexpr const char* kShownScript =
    "requestAnimationFrame(()=>requestAnimationFrame(()=>"
    "window.webkit.messageHandlers.bare.postMessage(JSON.stringify({op:'shown'}))));";

// Calls the native side: one JSON text out, one JSON text back.
constexpr const char* kCallScript =
    "const call=(op,args)=>window.webkit.messageHandlers.bare.postMessage("
    "JSON.stringify(Object.assign({op},args||{}))).then((text)=>JSON.parse(text));"
    "const esc=(s)=>String(s).replace(/[&<>\"]/g,(c)=>({'&':'&amp;','<':'&lt;','>':'&gt;',"
    "'\"':'&quot;'}[c]));";

// The head is left open on purpose: each builder goes on with its own style and must close it. The
// charset has to stay, because the pages below hold Chinese text as raw UTF-8.
constexpr const char* kHead =
    "<!doctype html><html lang=zh-CN><head><meta charset=utf-8><title>bare</title>";

}  // namespace

std::string rows_page(long rows) {
  // Wrapping kHead in a std::string makes the + that follows join text; two bare char pointers
  // could not be added.
  std::string html = std::string(kHead) +
                     "<style>body{margin:0;font:13px sans-serif;background:#f5f6f8}"
                     "td{padding:4px 8px;border-bottom:1px solid #eee}</style></head><body>"
                     "<h1>bare page</h1><table>";
  // A count of zero or less leaves the table empty, and the page still reports itself shown.
  for (long i = 0; i < rows; ++i) {
    // The first cell counts from 1 and the title from 0, so the first row reads "1" and "Song
    // title 0".
    html += "<tr><td>" + std::to_string(i + 1) + "</td><td>Song title " + std::to_string(i) +
            "</td><td>Artist</td><td>Album</td><td>3:00</td><td>4.0 MB</td></tr>";
  }
  // The script stands after the table, so the rows are already parsed when it asks for its first
  // frame.
  return html + "</table><script>" + kShownScript + "</script></body></html>";
}

// The scan filters to Diamond devices before it compares, so plugging in some other device redraws
// nothing. `shown` starts as null, which differs even from "[]", so the first scan always replaces
// the scanning text. A failed scan is caught and counts as an empty list, which clears buttons
// drawn earlier. The name passes through esc() because it comes from the device and lands in
// innerHTML; vid and pid go in as they are, scan_bus_json having formatted them as hex numbers.
std::string connect_screen_page() {
  // The scene's calc(100% - 28px) relies on the header being 28px high; change both together, or
  // the centred content shifts.
  return std::string(kHead) +
         "<style>html,body{margin:0;height:100%;overflow:hidden;font:15px sans-serif;"
         "background:#f5f6f8;color:#1a1f2e}"
         "header{height:28px;background:#39c5bb;color:#fff;font-weight:bold;line-height:28px;"
         "padding:0 12px}"
         ".scene{display:flex;flex-direction:column;align-items:center;justify-content:center;"
         "gap:18px;height:calc(100% - 28px)}"
         "#spark{opacity:.4}#spark.bright{opacity:.9}"
         "button{margin:0 8px;width:140px;height:140px;border-radius:50%;border:2px solid "
         "#39c5bb;background:#fff}</style></head><body><header>首页 Vexan</header>"
         "<div class=scene><svg width=150 height=100 viewBox='0 0 150 100'>"
         "<rect x=4 y=14 width=84 height=56 fill=#fff stroke=#4a5468 stroke-width=3 />"
         "<path d='M88 50 H120' stroke=#8a92a3 stroke-width=3 />"
         "<path id=spark d='M100 40 l6 10 l-6 10 l6 -10 z' fill=#d68a00 stroke=#d68a00 />"
         "<rect x=122 y=30 width=22 height=44 fill=#39c5bb /></svg>"
         "<p id=text>正在扫描 USB 设备…</p><div id=devices></div>"
         "<button type=button style='width:auto;height:auto;border-radius:0'>演示模式（无需设备）"
         "</button></div><script>" +
         kCallScript +
         "const spark=document.getElementById('spark');"
         "setInterval(()=>spark.classList.toggle('bright'),1000);"
         "let shown=null;"
         "const scan=async()=>{let found=[];"
         "try{found=(await call('scan')).filter((d)=>d.is_diamond)}catch(e){}"
         "const key=JSON.stringify(found);if(key===shown)return;shown=key;"
         "document.getElementById('devices').innerHTML=found.map((d)=>'<button>'+"
         "esc(d.name||'Rio')+'<br>'+d.vid+':'+d.pid+'</button>').join('');"
         "document.getElementById('text').textContent=found.length?"
         "'检测到 Rio 设备，点击连接':'未检测到 Rio 设备，请连接后自动识别';};"
         "scan();setInterval(scan,8000);" +
         kShownScript + "</script></body></html>";
}

// connect() needs 'open' and the storage of unit 0 to succeed; either failing ends in 'failed'.
// Unit 1 may fail: its storage becomes null and is filtered out of the status line, and a failed
// listing becomes an empty list. unit0_ms and unit1_ms each cover storage plus songs, and rows_ms
// runs to the second animation frame, by which time the first has been drawn. Without
// connect_on_request the timers start only after a successful connect, and their failures are
// swallowed so that polling goes on.
std::string songs_page(bool connect_on_request) {
  // draw() keeps the scroll height steady with a spacer row on each side. With 1000 songs,
  // scrollTop 2800 and a height of 560, first is 95 and last 125: 30 rows are built between
  // spacers of 2660px and 24500px, 28000px in all. ROW must match the 28px of the tr style. The
  // key holds only the range and the count, so scrolling within the same range costs no rebuild. A
  // bit_rate of 16384 shows as 128kbps, a time of 185 as 3:05.
  return std::string(kHead) +
         "<style>html,body{margin:0;height:100%;overflow:hidden;font:13px sans-serif;"
         "background:#f5f6f8;color:#1a1f2e}"
         "#frame{display:flex;flex-direction:column;height:100%}"
         "header{height:28px;background:#39c5bb;color:#fff;font:bold 14px sans-serif;"
         "line-height:28px;padding:0 12px}"
         ".scroller{flex:1;overflow:auto;background:#fff}"
         "table{width:100%;border-collapse:collapse;table-layout:fixed}"
         "tr{height:28px}td{padding:0 8px;border-bottom:1px solid #ecedf0;white-space:nowrap;"
         "overflow:hidden;text-overflow:ellipsis}"
         "#status{padding:4px 10px;border-top:1px solid #e0e3ea;background:#fff}</style></head>"
         "<body><div id=frame><header>[Rio S50] 歌曲 Vexan</header><div class=scroller><table>"
         "<tbody id=rows></tbody></table></div><div id=status>读取存储信息中…</div></div><script>" +
         kCallScript +
         "const ROW=28,EXTRA=5;let songs=[];let drawn='';"
         "const box=document.querySelector('.scroller');const body=document.getElementById('rows');"
         "const clock=(t)=>Math.floor(t/60)+':'+String(t%60).padStart(2,'0');"
         "const draw=()=>{const height=box.clientHeight||600;"
         "const first=Math.max(0,Math.floor(box.scrollTop/ROW)-EXTRA);"
         "const last=Math.min(songs.length,Math.ceil((box.scrollTop+height)/ROW)+EXTRA);"
         "const key=first+':'+last+':'+songs.length;if(key===drawn)return;drawn=key;"
         "let html='<tr style=\"height:'+first*ROW+'px\"></tr>';"
         "for(let i=first;i<last;i++){const s=songs[i];html+='<tr><td>'+esc(s.title||s.name)+"
         "'</td><td>'+clock(s.time)+'</td><td>'+(s.size/1048576).toFixed(1)+'MB</td><td>'+"
         "(s.bit_rate>>7)+'kbps</td><td>'+(s.mem_unit?'SD 卡':'内置')+'</td></tr>';}"
         "html+='<tr style=\"height:'+(songs.length-last)*ROW+'px\"></tr>';body.innerHTML=html;};"
         "box.addEventListener('scroll',draw,{passive:true});new ResizeObserver(draw).observe(box);"
         "const listUnit=async(unit,kind)=>{try{return await call('list',{unit,kind})}"
         "catch(e){return []}};"
         "const listUnits=async(kind)=>[...await listUnit(0,kind),...await listUnit(1,kind)];"
         // The connect, each step timed: the open, then per unit its storage and its songs, then
         // until the rows are drawn.
         "const connect=async()=>{const t0=performance.now();await call('open');"
         "const t1=performance.now();const storage=[await call('storage',{unit:0})];"
         "const own=await listUnit(0,'songs');const t2=performance.now();"
         "storage.push(await call('storage',{unit:1}).catch(()=>null));"
         "songs=[...own,...await listUnit(1,'songs')];const t3=performance.now();"
         "document.getElementById('status').textContent=storage.filter(Boolean).map((m)=>"
         "(m.free/1048576).toFixed(1)+'MB / '+(m.size/1048576).toFixed(1)+'MB').join('  ');"
         "draw();await new Promise((drawn)=>requestAnimationFrame(()=>requestAnimationFrame("
         "drawn)));const t4=performance.now();return {rows:songs.length,ms:t4-t0,open_ms:t1-t0,"
         "unit0_ms:t2-t1,unit1_ms:t3-t2,rows_ms:t4-t3};};" +
         (connect_on_request
              ? "window.benchConnect=()=>connect().then((figures)=>call('connected',figures))"
                ".catch((e)=>call('failed',{error:String(e)}));"
              : "connect().then((figures)=>{call('listed',{rows:figures.rows});"
                "setInterval(()=>call('status').catch(()=>{}),3000);"
                "setInterval(()=>call('storage',{unit:0}).catch(()=>{}),30000);"
                "setInterval(()=>void listUnits('playlists').then(()=>call('refreshed')),"
                "60000);}).catch((e)=>call('failed',{error:String(e)}));") +
         kShownScript + "</script></body></html>";
}

// benchUpload() does not wait for the open itself; 'opened' tells the host when that has been
// answered. The native figures are merged over the page's own ms, so a figure of that name would
// replace it.
std::string upload_page(const std::string& file_name) {
  // The file name enters the script as a JSON string literal and is set through textContent, so
  // markup in it shows as text. In benchProgress a total of 0 gives an empty bar rather than a
  // division by zero, and the width stops at 100%.
  return std::string(kHead) +
         "<style>html,body{margin:0;height:100%;overflow:hidden;font:13px sans-serif;"
         "background:#f5f6f8;color:#1a1f2e}"
         "header{height:28px;background:#39c5bb;color:#fff;font:bold 14px sans-serif;"
         "line-height:28px;padding:0 12px}"
         ".pane{margin:12px;padding:12px;background:#fff;border:1px solid #e0e3ea}"
         ".track{height:8px;margin:8px 0;background:#eef0f4;overflow:hidden}"
         "#fill{height:100%;width:0;background:#39c5bb}</style></head>"
         "<body><header>[Rio S50] 传输 Vexan</header><div class=pane><div id=name></div>"
         "<div class=track><div id=fill></div></div><div id=state>等待中</div>"
         "<div id=bytes></div></div><script>" +
         kCallScript + "document.getElementById('name').textContent=" + json_string(file_name) +
         ";const fill=document.getElementById('fill');"
         "const state=document.getElementById('state');"
         "const bytes=document.getElementById('bytes');"
         "window.benchProgress=(sent,total)=>{fill.style.width=(total?Math.min(100,sent*100/"
         "total):0)+'%';state.textContent='传输中';bytes.textContent=sent+' / '+total;};"
         // From the call until the page shows the song done.
         "window.benchUpload=async()=>{const t0=performance.now();try{"
         "const figures=await call('upload');fill.style.width='100%';state.textContent='已完成';"
         "call('uploaded',Object.assign({ms:performance.now()-t0},figures));}catch(e){"
         "state.textContent='失败';call('failed',{error:String(e)});}};"
         "call('open').then(()=>call('opened')).catch((e)=>call('failed',{error:String(e)}));" +
         kShownScript + "</script></body></html>";
}

}  // namespace vexan::bench
