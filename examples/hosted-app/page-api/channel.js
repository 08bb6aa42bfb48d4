// A channel: a callback the host may call many times, with messages numbered in the order
// the host sent them. Passed as a command argument (a menu's item handler); large messages
// the host parks and the bridge fetches, so one may overtake another: the channel hands
// them on in the host's order.
var __classPrivateFieldGet = (this && this.__classPrivateFieldGet) || function (receiver, state, kind, f) {
    if (kind === "a" && !f) throw new TypeError("Private accessor was defined without a getter");
    if (typeof state === "function" ? receiver !== state || !f : !state.has(receiver)) throw new TypeError("Cannot read private member from an object whose class did not declare it");
    return kind === "m" ? f : kind === "a" ? f.call(receiver) : f ? f.value : state.get(receiver);
};
var __classPrivateFieldSet = (this && this.__classPrivateFieldSet) || function (receiver, state, value, kind, f) {
    if (kind === "m") throw new TypeError("Private method is not writable");
    if (kind === "a" && !f) throw new TypeError("Private accessor was defined without a setter");
    if (typeof state === "function" ? receiver !== state || !f : !state.has(receiver)) throw new TypeError("Cannot write private member to an object whose class did not declare it");
    return (kind === "a" ? f.call(receiver, value) : f ? f.value = value : state.set(receiver, value)), value;
};
var _Channel_instances, _Channel_id, _Channel_host, _Channel_next, _Channel_waiting, _Channel_register, _Channel_receive;
import { NoBridgeError } from './errors.js';
import { findBridge } from './invoke.js';
const serializationHook = '__TESVINE_TO_IPC_KEY__';
const channelPrefix = '__CHANNEL__:';
function isIndexed(data) {
    return typeof data === 'object' && data !== null && 'index' in data &&
        typeof data.index === 'number';
}
export class Channel {
    // Outside the shell nothing is registered here: like every other call, the first use
    // fails instead (a command given the channel rejects with NoBridgeError).
    constructor(onmessage = () => { }) {
        _Channel_instances.add(this);
        _Channel_id.set(this, null);
        _Channel_host.set(this, null);
        _Channel_next.set(this, 0);
        _Channel_waiting.set(this, new Map()
        // Outside the shell nothing is registered here: like every other call, the first use
        // fails instead (a command given the channel rejects with NoBridgeError).
        );
        this.onmessage = onmessage;
        __classPrivateFieldGet(this, _Channel_instances, "m", _Channel_register).call(this);
    }
    /** The callback number the host sends to; throws NoBridgeError outside the shell. */
    get id() {
        const id = __classPrivateFieldGet(this, _Channel_instances, "m", _Channel_register).call(this);
        if (id === null)
            throw new NoBridgeError('a channel');
        return id;
    }
    /** Stops delivery: later messages are dropped by the bridge. */
    close() {
        if (__classPrivateFieldGet(this, _Channel_id, "f") !== null)
            __classPrivateFieldGet(this, _Channel_host, "f")?.unregisterCallback(__classPrivateFieldGet(this, _Channel_id, "f"));
    }
    /** How the bridge writes the channel into a call's arguments. */
    [(_Channel_id = new WeakMap(), _Channel_host = new WeakMap(), _Channel_next = new WeakMap(), _Channel_waiting = new WeakMap(), _Channel_instances = new WeakSet(), _Channel_register = function _Channel_register() {
        if (__classPrivateFieldGet(this, _Channel_id, "f") !== null)
            return __classPrivateFieldGet(this, _Channel_id, "f");
        const host = findBridge();
        if (!host)
            return null;
        __classPrivateFieldSet(this, _Channel_host, host, "f");
        __classPrivateFieldSet(this, _Channel_id, host.transformCallback((data) => __classPrivateFieldGet(this, _Channel_instances, "m", _Channel_receive).call(this, data), false), "f");
        return __classPrivateFieldGet(this, _Channel_id, "f");
    }, _Channel_receive = function _Channel_receive(data) {
        if (!isIndexed(data)) {
            this.onmessage(data);
            return;
        }
        __classPrivateFieldGet(this, _Channel_waiting, "f").set(data.index, data.message);
        for (let message = __classPrivateFieldGet(this, _Channel_waiting, "f").get(__classPrivateFieldGet(this, _Channel_next, "f")); __classPrivateFieldGet(this, _Channel_waiting, "f").has(__classPrivateFieldGet(this, _Channel_next, "f")); message = __classPrivateFieldGet(this, _Channel_waiting, "f").get(__classPrivateFieldGet(this, _Channel_next, "f"))) {
            __classPrivateFieldGet(this, _Channel_waiting, "f").delete(__classPrivateFieldGet(this, _Channel_next, "f"));
            __classPrivateFieldSet(this, _Channel_next, __classPrivateFieldGet(this, _Channel_next, "f") + 1, "f");
            this.onmessage(message);
        }
    }, serializationHook)]() {
        return `${channelPrefix}${this.id}`;
    }
    toJSON() {
        return `${channelPrefix}${this.id}`;
    }
}
