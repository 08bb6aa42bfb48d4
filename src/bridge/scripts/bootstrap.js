// Runs before every other script of a document: marks the page as hosted and creates the
// bridge object that the later scripts fill in.
;(function () {
  'use strict'

  Object.defineProperty(window, 'isTesvine', { value: true })

  // An existing bridge object is kept: replacing it would drop the members defined on it.
  if (!Object.prototype.hasOwnProperty.call(window, '__TESVINE_INTERNALS__')) {
    Object.defineProperty(window, '__TESVINE_INTERNALS__', { value: { plugins: {} } })
  }
})()
