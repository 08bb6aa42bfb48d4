// The path group's constants, for pages that build paths themselves.
;(function () {
  'use strict'

  const path = Object.freeze({ sep: __RENDER_sep__, delimiter: __RENDER_delimiter__ })
  Object.defineProperty(window.__TESVINE_INTERNALS__.plugins, 'path', { value: path })
})()
