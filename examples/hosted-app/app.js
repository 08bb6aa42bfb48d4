// The demo page: shows that it runs inside the shell, then calls a few granted commands.
// Everything is guarded: opened in an ordinary browser the page still works, it just says so.
(function () {
  'use strict';

  const internals = window.__TESVINE_INTERNALS__;
  const inShell = window.isTesvine === true && internals !== undefined;

  function row(list, term, value) {
    const dt = document.createElement('dt');
    dt.textContent = term;
    const dd = document.createElement('dd');
    dd.textContent = value;
    list.append(dt, dd);
  }

  function showHost() {
    const status = document.getElementById('host-status');
    const metadata = document.getElementById('metadata');
    if (!inShell) {
      status.textContent = 'Not inside the Tesvine shell (window.isTesvine is not set).';
      status.className = 'status outside';
      return;
    }
    status.textContent = 'Running inside the Tesvine shell.';
    status.className = 'status ok';
    const meta = internals.metadata || {};
    row(metadata, 'window', meta.currentWindow ? meta.currentWindow.label : '?');
    row(metadata, 'web view', meta.currentWebview ? meta.currentWebview.label : '?');
    row(metadata, 'origin', location.origin);
  }

  async function call(command, payload) {
    const answers = document.getElementById('answers');
    const tr = document.createElement('tr');
    const name = document.createElement('td');
    const answer = document.createElement('td');
    name.textContent = command.replace(/^plugin:/, '');
    answer.textContent = '…';
    tr.append(name, answer);
    answers.append(tr);
    if (!inShell || typeof internals.invoke !== 'function') {
      answer.textContent = 'no bridge';
      answer.className = 'error';
      return;
    }
    try {
      const value = await internals.invoke(command, payload);
      answer.textContent = JSON.stringify(value);
    } catch (error) {
      answer.textContent = String(error);
      answer.className = 'error';
    }
  }

  function listen(event) {
    if (!inShell || typeof internals.transformCallback !== 'function') return;
    const log = document.getElementById('event-log');
    const handler = internals.transformCallback((message) => {
      const item = document.createElement('li');
      item.textContent = event + ' ' + JSON.stringify(message && message.payload);
      log.prepend(item);
    });
    internals.invoke('plugin:event|listen',
                     {event, target: {kind: 'Any'}, handler})
        .catch(() => {});
  }

  // Queries fill the window card once; the window's own events keep it current. A move or a
  // scale change may put the window on another monitor, so the monitor is asked again then.
  async function showWindow() {
    if (!inShell) return;
    const show = (field, text) => {
      document.getElementById('window-' + field).textContent = text;
    };
    const query = (command) => internals.invoke('plugin:window|' + command, {});
    const size = ({width, height}) => `${width} × ${height}`;
    const point = ({x, y}) => `${x}, ${y}`;
    const monitor = async () => {
      const m = await query('current_monitor');
      show('monitor', m ? `${m.name || 'unnamed'}, ${size(m.size)} at ${point(m.position)}` : 'none');
    };
    const on = (suffix, handler) => internals.invoke('plugin:event|listen', {
      event: 'tesvine://' + suffix,
      target: {kind: 'Window', label: 'main'},
      handler: internals.transformCallback(({payload}) => handler(payload)),
    });
    await Promise.all([
      on('resize', (payload) => show('size', size(payload))),
      on('move', (payload) => { show('position', point(payload)); monitor(); }),
      on('theme-changed', (theme) => show('theme', theme)),
      on('scale-change', ({scaleFactor, size: inner}) => {
        show('scale', scaleFactor);
        show('size', size(inner));
        monitor();
      }),
    ]);
    show('size', size(await query('inner_size')));
    show('position', point(await query('outer_position')));
    show('scale', await query('scale_factor'));
    show('theme', await query('theme'));
    await monitor();
  }

  async function showFolders() {
    const list = document.getElementById('folder-list');
    for (let directory = 1; directory <= 23; directory++) {
      const tr = document.createElement('tr');
      const number = document.createElement('td');
      const folder = document.createElement('td');
      number.textContent = String(directory);
      tr.append(number, folder);
      list.append(tr);
      try {
        folder.textContent = await internals.invoke('plugin:path|resolve_directory', {directory});
      } catch (error) {
        folder.textContent = String(error);
        folder.className = 'error';
      }
    }
  }

  // A channel for item picks: each pick lands in the event log.
  function pickChannel() {
    const log = document.getElementById('event-log');
    const id = internals.transformCallback(({message}) => {
      const item = document.createElement('li');
      item.textContent = 'menu item ' + JSON.stringify(message);
      log.prepend(item);
    }, false);
    return {__TESVINE_TO_IPC_KEY__: () => `__CHANNEL__:${id}`};
  }

  async function buildMenus() {
    const menu = (command, payload) => internals.invoke('plugin:menu|' + command, payload);
    const handler = pickChannel();
    const [bar] = await menu('create_default', {});
    await menu('append', {rid: bar, kind: 'Menu', items: [{
      text: 'Demo', items: [
        {id: 'hello', text: 'Say hello', accelerator: 'CmdOrCtrl+H', handler},
        {id: 'dark', text: 'Dark mode', checked: false, handler},
        {id: 'info', text: 'Information', icon: 'dialog-information', handler},
      ],
    }]});
    await menu('set_as_window_menu', {rid: bar});
    const [context] = await menu('new', {kind: 'Menu', handler, options: {items: [
      {id: 'reload', text: 'Reload', handler},
      {item: 'Copy'}, {item: 'Paste'}, {item: 'Separator'}, {item: 'SelectAll'},
    ]}});
    document.addEventListener('contextmenu', (event) => {
      event.preventDefault();
      menu('popup', {rid: context, kind: 'Menu', at: {Logical: {x: event.clientX, y: event.clientY}}})
          .catch(() => {});
    });
  }

  async function main() {
    showHost();
    await Promise.all([
      call('plugin:app|name', {}),
      call('plugin:app|version', {}),
      call('plugin:app|identifier', {}),
      call('plugin:path|resolve_directory', {directory: 15}),
      showWindow().catch((error) => console.error(error)),
    ]);
    if (inShell) {
      await showFolders();
      await buildMenus().catch((error) => console.error(error));
    }
    for (const event of ['tesvine://drag-drop', 'tesvine://focus', 'tesvine://blur']) {
      listen(event);
    }
    // Tells the development server's helper that the page is up (tools/run waits for it).
    fetch('/__tesvine_demo/loaded', {method: 'POST'}).catch(() => {});
  }

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', main);
  } else {
    main();
  }
})();
