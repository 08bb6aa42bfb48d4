// Tells the page which window and web view host it.
;(function () {
  'use strict'

  const metadata = Object.freeze({
    currentWindow: Object.freeze({ label: __RENDER_window_label__ }),
    currentWebview: Object.freeze({ label: __RENDER_webview_label__ })
  })
  Object.defineProperty(window.__TESVINE_INTERNALS__, 'metadata', { value: metadata })
})()
