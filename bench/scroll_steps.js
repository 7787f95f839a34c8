// Scrolls a list from top to bottom in equal steps and times how fast the view follows. Each step
// sets scrollTop and waits for two animation frames: the second begins once the frame showing the
// step has been produced. Every frame's start is kept, so the worst gap between two frames shows
// a stall that a step's own time can hide. scripts/bench.d/device runs it on the songs table and
// bench/bare_page on its plain rows, so both are measured by the same steps.
function vexanScrollSteps(scroller, steps = 140, stepTimeoutMs = 5000) {
  return new Promise((resolve) => {
    const range = scroller ? scroller.scrollHeight - scroller.clientHeight : 0;
    const stepMs = [];
    const frameStarts = [];
    let step = 0;
    let watchdog = 0;
    let finished = false;
    const finish = (error) => {
      if (finished) return;
      finished = true;
      clearTimeout(watchdog);
      const frameMs = frameStarts.slice(1).map((start, index) => start - frameStarts[index]);
      resolve({
        steps: stepMs.length,
        range,
        step_ms: stepMs,
        frame_ms: frameMs,
        error: error || null,
      });
    };
    if (!(range > 0)) {
      finish(
        scroller
          ? `nothing to scroll (${scroller.scrollHeight} px, ${scroller.clientHeight} px shown)`
          : "no list to scroll",
      );
      return;
    }
    const next = () => {
      if (finished) return;
      if (step === steps) {
        finish();
        return;
      }
      step += 1;
      clearTimeout(watchdog);
      // A hidden window draws no frames: say so instead of waiting for ever.
      watchdog = setTimeout(
        () => finish(`step ${step} drew no frame within ${stepTimeoutMs} ms`),
        stepTimeoutMs,
      );
      const started = performance.now();
      scroller.scrollTop = Math.round((range * step) / steps);
      requestAnimationFrame((first) => {
        frameStarts.push(first);
        requestAnimationFrame((second) => {
          frameStarts.push(second);
          stepMs.push(performance.now() - started);
          next();
        });
      });
    };
    scroller.scrollTop = 0;
    // Begin on a frame boundary, with the top of the list drawn.
    requestAnimationFrame(() => requestAnimationFrame(next));
  });
}
