// Listening for events, the host's own and those pages emit, with typed payloads for the
// built-in ones.
import { InvalidArgumentError } from './errors.js';
import { builtInEventNames, builtInEventPrefix, events as commands } from './generated.js';
import { bridge } from './invoke.js';
function toScope(target) {
    if (target === undefined)
        return { kind: 'Any' };
    if (typeof target === 'string')
        return { kind: 'AnyLabel', label: target };
    return target;
}
const builtIn = new Set(builtInEventNames);
// The same rule as EventName, for pages without the compiler.
function checkName(command, name) {
    if (name.startsWith(builtInEventPrefix) && !builtIn.has(name)) {
        throw new InvalidArgumentError(command, `${name} is not a built-in event name, and other names may not begin with ${builtInEventPrefix}`, 'event');
    }
}
/** Calls `handler` for each `name` event until the returned function is called. */
export async function listen(name, handler, options = {}) {
    const command = 'plugin:event|listen';
    checkName(command, name);
    const host = bridge(command);
    // The host delivers event data of this name, whose payload BuiltInEvents describes.
    const handlerId = host.transformCallback((data) => handler(data));
    let eventId;
    try {
        eventId = await commands.listen({ event: name, target: toScope(options.target), handler: handlerId });
    }
    catch (error) {
        host.unregisterCallback(handlerId);
        throw error;
    }
    let done = false;
    return async () => {
        if (done)
            return;
        done = true;
        const internals = globalThis
            .__TESVINE_EVENT_PLUGIN_INTERNALS__;
        internals?.unregisterListener(name, eventId);
        host.unregisterCallback(handlerId);
        await commands.unlisten({ event: name, eventId });
    };
}
/** Like `listen`, for the first event only. */
export async function once(name, handler, options = {}) {
    let unlisten = null;
    let heard = false;
    const stop = await listen(name, (event) => {
        if (heard)
            return;
        heard = true;
        handler(event);
        void (unlisten ?? stop)();
    }, options);
    unlisten = stop;
    return stop;
}
/** Sends an event to every listener. */
export async function emit(name, payload) {
    checkName('plugin:event|emit', name);
    await commands.emit({ event: name, payload });
}
/** Sends an event to the listeners of one target (a label means any target of that label). */
export async function emitTo(target, name, payload) {
    checkName('plugin:event|emit_to', name);
    await commands.emitTo({ target: toScope(target), event: name, payload });
}
