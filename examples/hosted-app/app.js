// The demo page, written against the typed page API (packages/page-api, compiled into
// ./page-api/): shows that it runs inside the shell, then calls granted commands, follows
// the window's events and sets up menus. Opened in an ordinary browser it still works; each
// card says that there is no host to ask.
import {
  BuiltInEvent,
  Channel,
  Folder,
  TesvineError,
  app,
  appWindow,
  events,
  inShell,
  menu,
  path,
  webview
} from './page-api/index.js'

const element = (id) => document.getElementById(id)
const size = ({ width, height }) => `${width} × ${height}`
const point = ({ x, y }) => `${x}, ${y}`
const describe = (error) =>
  error instanceof TesvineError ? `${error.name}: ${error.message}` : String(error)

function row(list, term, value) {
  const dt = document.createElement('dt')
  dt.textContent = term
  const dd = document.createElement('dd')
  dd.textContent = value
  list.append(dt, dd)
}

function logEvent(text) {
  const item = document.createElement('li')
  item.textContent = text
  element('event-log').prepend(item)
}

async function showHost() {
  const status = element('host-status')
  if (!inShell()) {
    status.textContent = 'Not inside the Tesvine shell (window.isTesvine is not set).'
    status.className = 'status outside'
    return
  }
  status.textContent = 'Running inside the Tesvine shell.'
  status.className = 'status ok'
  const metadata = element('metadata')
  try {
    row(metadata, 'shell', await app.tesvineVersion())
    const views = await webview.getAllWebviews()
    row(metadata, 'web views', views.map((v) => `${v.label} in ${v.window_label}`).join(', '))
  } catch (error) {
    row(metadata, 'error', describe(error))
  }
  row(metadata, 'origin', location.origin)
}

// One row of the commands table: the command key, then its answer or its error.
async function call(label, run) {
  const tr = document.createElement('tr')
  const name = document.createElement('td')
  const answer = document.createElement('td')
  name.textContent = label
  answer.textContent = '…'
  tr.append(name, answer)
  element('answers').append(tr)
  try {
    answer.textContent = JSON.stringify(await run())
  } catch (error) {
    answer.textContent = describe(error)
    answer.className = 'error'
  }
}

// Queries fill the window card once; the window's own events keep it current. A move or a
// scale change may put the window on another monitor, so the monitor is asked again then.
async function showWindow() {
  const show = (field, text) => {
    element('window-' + field).textContent = text
  }
  const monitor = async () => {
    const m = await appWindow.currentMonitor()
    show('monitor', m ? `${m.name || 'unnamed'}, ${size(m.size)} at ${point(m.position)}` : 'none')
  }
  const target = { target: { kind: 'Window', label: 'main' } }
  await Promise.all([
    events.listen(BuiltInEvent.Resize, (e) => show('size', size(e.payload)), target),
    events.listen(BuiltInEvent.Move, (e) => {
      show('position', point(e.payload))
      void monitor()
    }, target),
    events.listen(BuiltInEvent.ThemeChanged, (e) => show('theme', e.payload), target),
    events.listen(BuiltInEvent.ScaleChange, (e) => {
      show('scale', e.payload.scaleFactor)
      show('size', size(e.payload.size))
      void monitor()
    }, target)
  ])
  show('size', size(await appWindow.innerSize()))
  show('position', point(await appWindow.outerPosition()))
  show('scale', await appWindow.scaleFactor())
  show('theme', await appWindow.theme())
  await monitor()
}

async function showFolders() {
  const list = element('folder-list')
  for (const [name, directory] of Object.entries(Folder)) {
    const tr = document.createElement('tr')
    const number = document.createElement('td')
    const folder = document.createElement('td')
    number.textContent = `${directory} ${name}`
    tr.append(number, folder)
    list.append(tr)
    try {
      folder.textContent = await path.resolveDirectory({ directory })
    } catch (error) {
      folder.textContent = describe(error)
      folder.className = 'error'
    }
  }
}

// The default menu bar with a "Demo" menu added, and a context menu; every pick lands in the
// event log.
async function buildMenus() {
  const picked = (itemId) => logEvent('menu item ' + JSON.stringify(itemId))
  const picks = new Channel(picked)
  const bar = await menu.Menu.default()
  await bar.append([{
    text: 'Demo',
    items: [
      { id: 'hello', text: 'Say hello', accelerator: 'CmdOrCtrl+H', handler: picks },
      { id: 'dark', text: 'Dark mode', checked: false, handler: picks },
      { id: 'info', text: 'Information', icon: 'dialog-information', handler: picks }
    ]
  }])
  await bar.setAsWindowMenu()
  const context = await menu.Menu.new({
    items: [
      { id: 'reload', text: 'Reload' },
      { item: 'Copy' }, { item: 'Paste' }, { item: 'Separator' }, { item: 'SelectAll' }
    ],
    onPick: picked
  })
  document.addEventListener('contextmenu', (e) => {
    e.preventDefault()
    context.popup({ Logical: { x: e.clientX, y: e.clientY } }).catch(() => {})
  })
}

function followWindowEvents() {
  for (const name of [BuiltInEvent.DragDrop, BuiltInEvent.Focus, BuiltInEvent.Blur]) {
    events.listen(name, (e) => logEvent(name + ' ' + JSON.stringify(e.payload))).catch(() => {})
  }
}

// "Ask the host": who the host is and how large the window is, in one go.
async function ask() {
  const answer = element('host-answer')
  answer.className = 'status pending'
  answer.textContent = 'Asking…'
  try {
    const [name, version, inner] =
      await Promise.all([app.name(), app.version(), appWindow.innerSize()])
    answer.textContent = `${name} ${version}, window ${inner.width}×${inner.height}`
    answer.className = 'status ok'
  } catch (error) {
    answer.textContent = describe(error)
    answer.className = 'status outside'
  }
}

async function main() {
  const button = element('ask-host')
  button.addEventListener('click', () => void ask())
  const started = [
    showHost(),
    call('app|name', () => app.name()),
    call('app|version', () => app.version()),
    call('app|identifier', () => app.identifier()),
    call('path|resolve_directory', () => path.resolveDirectory({ directory: Folder.AppLocalData }))
  ]
  if (inShell()) {
    started.push(showWindow().catch((error) => console.error(error)))
    await Promise.all(started)
    await showFolders()
    await buildMenus().catch((error) => console.error(error))
    followWindowEvents()
  } else {
    await Promise.all(started)
    element('host-answer').textContent = 'Not inside the Tesvine shell: there is no host to ask.'
  }
  // Enabled once the page has built itself: until then the cards still grow and the menu bar
  // still takes its room, so the button moves under a click that was aimed at it.
  button.disabled = false
  // Tells the development server's helper that the page is up (tools/run waits for it).
  fetch('/__tesvine_demo/loaded', { method: 'POST' }).catch(() => {})
}

void main()
