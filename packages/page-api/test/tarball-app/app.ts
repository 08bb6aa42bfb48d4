// An application's code against the installed package.
import { BuiltInEvent, Channel, Folder, appWindow, events, menu, path } from '@tesvine/page-api'

const size = await appWindow.innerSize()
await events.listen(BuiltInEvent.CloseRequested, () => console.log(size.width), {
  target: { kind: 'Window', label: 'main' }
})
await menu.Menu.new({ items: [{ id: 'a', text: 'A', handler: new Channel<string>((id) => id.trim()) }] })
console.log(await path.resolveDirectory({ directory: Folder.AppData }))
