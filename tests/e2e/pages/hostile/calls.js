// One round of every kind of answer, for the hostile pages: JSON, bytes, a large JSON answer,
// an error, a refusal, and messages on a channel (direct and fetched, JSON and bytes).
async function everyKindOfAnswer(tag) {
  const out = {}
  out.echo = await settle(bridge.invoke('plugin:test|echo', { value: { tag } }))
  const bytes = await bridge.invoke('plugin:test|bytes', { size: 2048 })
  out.bytes = { arrayBuffer: bytes instanceof ArrayBuffer, length: bytes.byteLength }
  out.large = JSON.stringify(await bridge.invoke('plugin:test|json_size', { size: 20000 })).length
  out.fail = await settle(bridge.invoke('plugin:test|fail', { message: `failed ${tag}` }))
  out.refused = await settle(bridge.invoke('plugin:window|set_title', { title: tag }))
  const arrivals = []
  await Promise.race([
    new Promise((resolve) => {
      const onMessage = channel((message) => {
        const data = message.message
        arrivals.push([message.index,
          data instanceof ArrayBuffer ? data.byteLength : JSON.stringify(data).length])
        if (arrivals.length === 4) resolve()
      })
      bridge.invoke('plugin:test|channel', {
        onMessage, messages: [{ json: 10 }, { json: 20000 }, { bytes: 5 }, { bytes: 3000 }],
      })
    }),
    sleep(10000),
  ])
  out.channel = arrivals.sort((a, b) => a[0] - b[0])
  return out
}
