// The typed page API of the Tesvine desktop shell: one function per command the shell
// grants the page, grouped as the host groups them, with the events, menus, channels and
// errors built on them. No export takes the name of a page global (`window`, `event`).
//
//   import { appWindow, events, menu, path, BuiltInEvent, Folder } from '@tesvine/page-api'
//   const size = await appWindow.innerSize()
//   const stop = await events.listen(BuiltInEvent.Resize, (e) => show(e.payload.width))
//   const data = await path.resolveDirectory({ directory: Folder.AppData })
//   const bar = await menu.Menu.new({ items: [{ id: 'hello', text: 'Say hello' }] })

export type * from './generated.js'
export {
  app,
  appWindow,
  builtInEventNames,
  builtInEventPrefix,
  BuiltInEvent,
  Folder,
  grantedWithoutCommand,
  image,
  path,
  resources,
  webview
} from './generated.js'
/** Every granted command, as the host names and groups them. */
export * as commands from './generated.js'
/** Listening for and emitting events. */
export * as events from './events.js'
export type { EventData, EventName, ListenOptions, PayloadOf, UnlistenFn } from './events.js'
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
export type { Bridge } from './invoke.js'
