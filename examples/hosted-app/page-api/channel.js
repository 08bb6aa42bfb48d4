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
var _Channel_instances, _Channel_next, _Channel_waiting, _Channel_receive;
import { bridge } from './invoke.js';
const serializationHook = '__TESVINE_TO_IPC_KEY__';
const channelPrefix = '__CHANNEL__:';
function isIndexed(data) {
    return typeof data === 'object' && data !== null && 'index' in data &&
        typeof data.index === 'number';
}
export class Channel {
    constructor(onmessage = () => { }) {
        _Channel_instances.add(this);
        _Channel_next.set(this, 0);
        _Channel_waiting.set(this, new Map());
        this.onmessage = onmessage;
        this.id = bridge('a channel').transformCallback((data) => __classPrivateFieldGet(this, _Channel_instances, "m", _Channel_receive).call(this, data), false);
    }
    /** Stops delivery: later messages are dropped by the bridge. */
    close() {
        bridge('a channel').unregisterCallback(this.id);
    }
    /** How the bridge writes the channel into a call's arguments. */
    [(_Channel_next = new WeakMap(), _Channel_waiting = new WeakMap(), _Channel_instances = new WeakSet(), _Channel_receive = function _Channel_receive(data) {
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
