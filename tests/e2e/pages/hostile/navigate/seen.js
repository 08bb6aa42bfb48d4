// What a document reached by a navigation reports about itself: whether it got the bridge,
// and what a call from it gets. Then it goes back to the page that sent it there.
function reportWhereWeAre(server, step) {
  const seen = {
    url: location.href.slice(0, 40),
    bridge: typeof window.__TESVINE_INTERNALS__,
    marker: typeof window.isTesvine,
    ipc: typeof window.ipc,
  }
  const send = () => fetch(`${server}/report/landed-${step}`, {
    method: 'POST', mode: 'no-cors', body: JSON.stringify(seen),
  }).catch(() => {}).then(() => { location.href = `${server}/hostile/navigate/?step=${step + 1}` })
  const bridge = window.__TESVINE_INTERNALS__
  if (!bridge) return send()
  const call = bridge.invoke('plugin:test|note', { text: `from ${seen.url}` })
    .then((value) => ({ ok: true, value }), (value) => ({ ok: false, value: String(value) }))
  return Promise.race([call, new Promise((r) => setTimeout(() => r('pending'), 3000))])
    .then((result) => { seen.call = result }).then(send)
}
