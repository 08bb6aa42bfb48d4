// Menus as objects: each wraps the host's resource number and kind, so a page calls
// `menu.setAsWindowMenu()` instead of passing numbers around.
import { Channel } from './channel.js';
import { menu as commands, resources } from './generated.js';
export class MenuObject {
    constructor(rid, id, kind) {
        this.rid = rid;
        this.id = id;
        this.kind = kind;
    }
    text() {
        return commands.text({ rid: this.rid, kind: this.kind });
    }
    setText(text) {
        return commands.setText({ rid: this.rid, kind: this.kind, text });
    }
    isEnabled() {
        return commands.isEnabled({ rid: this.rid, kind: this.kind });
    }
    setEnabled(enabled) {
        return commands.setEnabled({ rid: this.rid, kind: this.kind, enabled });
    }
    /** Lets the host drop the object; the page's handle is useless afterwards. */
    close() {
        return resources.close({ rid: this.rid });
    }
    /** How an object the page holds is named in an item list. */
    toJSON() {
        return [this.rid, this.kind];
    }
}
export class Menu extends MenuObject {
    /** Makes a menu with the given items. */
    static async new(options = {}) {
        const { onPick, ...fields } = options;
        const channel = new Channel((itemId) => onPick?.(itemId));
        const [rid, id] = await commands.new({ kind: 'Menu', options: withHandler(fields, channel), handler: channel });
        return new Menu(rid, id, 'Menu');
    }
    /** The host's default menu bar (File, Edit, Window, Help). */
    static async default() {
        const [rid, id] = await commands.createDefault();
        return new Menu(rid, id, 'Menu');
    }
    append(items) {
        return commands.append({ rid: this.rid, kind: this.kind, items: items });
    }
    prepend(items) {
        return commands.prepend({ rid: this.rid, kind: this.kind, items: items });
    }
    insert(items, position) {
        return commands.insert({ rid: this.rid, kind: this.kind, items: items, position });
    }
    /** Shows the menu as a pop-up, at `at` or at the pointer. */
    popup(at, window) {
        return commands.popup({ rid: this.rid, kind: this.kind, at, window });
    }
    /** Makes the menu the menu bar of `window` (the caller's window without it). */
    async setAsWindowMenu(window) {
        // The menu it replaces stays the page's to close; its reference is not needed here.
        await commands.setAsWindowMenu({ rid: this.rid, window });
    }
}
// Items described in place get the menu's channel too, so every pick reaches `onPick`.
function withHandler(fields, channel) {
    const items = fields.items?.map((entry) => Array.isArray(entry) ? entry : withHandler(entry, channel));
    return items ? { ...fields, items, handler: fields.handler ?? channel } : { ...fields, handler: fields.handler ?? channel };
}
