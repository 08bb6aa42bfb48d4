// The typed page API of the Tesvine desktop shell: one function per command the shell
// grants the page, grouped as the host groups them, with the events, menus, channels and
// errors built on them.
//
//   import { window, event, menu, path } from './page-api/index.js'
//   const size = await window.innerSize()
//   const stop = await event.listen('tesvine://resize', (e) => show(e.payload.width))
//   const bar = await menu.Menu.new({ items: [{ id: 'hello', text: 'Say hello' }] })

export type * from './generated.js'
export { app, image, path, resources, webview, window, builtInEventNames, grantedWithoutCommand } from './generated.js'
/** Every granted command, as the host names and groups them. */
export * as commands from './generated.js'
/** Listening for and emitting events. */
export * as event from './events.js'
export type { Event, EventName, ListenOptions, PayloadOf, UnlistenFn } from './events.js'
/** Menus and menu items. */
export * as menu from './menu.js'
export type { MenuOptions, MenuPickHandler } from './menu.js'
export { Channel } from './channel.js'
export {
  InvalidArgumentError,
  NoBridgeError,
  NotAllowedError,
  NotFoundError,
  TesvineError,
  UnavailableError,
  UnknownCommandError,
  toTesvineError
} from './errors.js'
export { inShell } from './invoke.js'
