// The crash test pages: every load says which it is and calls the host; the loads that
// `holds` picks hold the window open against close requests. The count lives in local
// storage, which the engine keeps outside the web process.
function start(holds) {
  (async () => {
    const load = Number(localStorage.getItem('loads') || 0) + 1;
    localStorage.setItem('loads', String(load));
    let listener = null;
    if (holds(load)) {
      listener = await listen('tesvine://close-requested', mainWindow,
                              () => report('crash:held', load));
    }
    const echo = await bridge.invoke('plugin:test|echo', { value: load });
    report('crash:ready', { load, echo, listener });
  })().catch((error) => report('crash:ready', { error: String(error) }));
}
