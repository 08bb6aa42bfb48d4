// Listening for events, the host's own and those pages emit, with typed payloads for the
// built-in ones.
import { event as commands } from './generated.js';
import { bridge } from './invoke.js';
function toTarget(target) {
    if (target === undefined)
        return { kind: 'Any' };
    if (typeof target === 'string')
        return { kind: 'AnyLabel', label: target };
    return target;
}
/** Calls `handler` for each `name` event until the returned function is called. */
export async function listen(name, handler, options = {}) {
    const host = bridge('plugin:event|listen');
    const handlerId = host.transformCallback(handler);
    let eventId;
    try {
        eventId = await commands.listen({ event: name, target: toTarget(options.target), handler: handlerId });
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
export function emit(name, payload) {
    return commands.emit({ event: name, payload });
}
/** Sends an event to the listeners of one target (a label means any target of that label). */
export function emitTo(target, name, payload) {
    return commands.emitTo({ target: toTarget(target), event: name, payload });
}
