// The application's own page. It sends the web view to a page of another origin and, in
// the events scenario, keeps emitting its own events and filling its own channels while
// the next document comes.
(async () => {
  const scenario = location.pathname.split('/')[2];
  if (scenario !== 'events') {
    location.href = `${remoteOrigin}/documents/attacker.html?mode=${scenario}`;
    return;
  }
  const heard = { ticks: 0, channel: 0 };
  const marker = 'MARKER-' + 'x'.repeat(12000);
  await bridge.invoke('plugin:event|listen', listenArguments('tick', () => { heard.ticks += 1; }));
  const onMessage = bridge.transformCallback(() => { heard.channel += 1; });
  const channel = { __TESVINE_TO_IPC_KEY__: () => `__CHANNEL__:${onMessage}` };
  const ignore = () => {};
  function burst() {
    for (let i = 0; i < 5; i += 1) {
      bridge.invoke('plugin:event|emit', { event: 'tick', payload: { marker } }).catch(ignore);
      bridge.invoke('plugin:test|channel', { onMessage: channel, messages: [{ marker }] })
        .catch(ignore);
    }
  }
  // Its own listener and channel hear it before the flood; under the flood the page's own
  // fetches of parked channel messages may wait behind the deliveries.
  await bridge.invoke('plugin:event|emit', { event: 'tick', payload: { marker } });
  await bridge.invoke('plugin:test|channel', { onMessage: channel, messages: [{ marker }] });
  while (heard.ticks < 1 || heard.channel < 1) await sleep(5);
  await report('app-heard', 'yes');
  setInterval(burst, 1);
  location.href = `${remoteOrigin}/documents/listener.html`;
})().catch((error) => report('page-error', String(error)));
