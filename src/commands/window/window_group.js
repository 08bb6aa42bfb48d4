// Drag regions: a press with the main button on an element marked with the drag-region
// attribute starts a window drag, a double press toggles maximize.
;(function () {
  'use strict'

  const osName = __RENDER_os_name__
  const attribute = 'data-tesvine-drag-region'

  // On macOS the toggle follows the second release, as native title bars there do.
  const toggleOnRelease = osName === 'macos'

  // Only the pressed element itself counts, not its ancestors.
  function isDragRegion(element) {
    if (!element || typeof element.getAttribute !== 'function') return false
    const value = element.getAttribute(attribute)
    return value !== null && value !== 'false'
  }

  function invokeWindowCommand(command) {
    window.__TESVINE_INTERNALS__.invoke(`plugin:window|${command}`)
  }

  document.addEventListener('mousedown', (event) => {
    if (event.button !== 0 || !isDragRegion(event.target)) return
    if (event.detail !== 1 && event.detail !== 2) return
    event.preventDefault()
    event.stopImmediatePropagation()
    if (event.detail === 1) invokeWindowCommand('start_dragging')
    else if (!toggleOnRelease) invokeWindowCommand('internal_toggle_maximize')
  })

  if (toggleOnRelease) {
    document.addEventListener('mouseup', (event) => {
      if (event.button !== 0 || event.detail !== 2 || !isDragRegion(event.target)) return
      invokeWindowCommand('internal_toggle_maximize')
    })
  }
})()
