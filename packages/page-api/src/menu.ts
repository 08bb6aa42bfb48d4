// Menus as objects: each wraps the host's resource number and kind, so a page calls
// `menu.setAsWindowMenu()` instead of passing numbers around.

import { Channel } from './channel.js'
import { menu as commands, resources } from './generated.js'
import type { MenuItemEntry, MenuItemOptions, MenuKind, MenuPosition } from './generated.js'

/** An item pick: the identifier of the item that was chosen. */
export type MenuPickHandler = (itemId: string) => void

export class MenuObject {
  readonly rid: number
  readonly id: string
  readonly kind: MenuKind

  constructor(rid: number, id: string, kind: MenuKind) {
    this.rid = rid
    this.id = id
    this.kind = kind
  }

  text(): Promise<string> {
    return commands.text({ rid: this.rid, kind: this.kind })
  }
  setText(text: string): Promise<void> {
    return commands.setText({ rid: this.rid, kind: this.kind, text })
  }
  isEnabled(): Promise<boolean> {
    return commands.isEnabled({ rid: this.rid, kind: this.kind })
  }
  setEnabled(enabled: boolean): Promise<void> {
    return commands.setEnabled({ rid: this.rid, kind: this.kind, enabled })
  }
  /** Lets the host drop the object; the page's handle is useless afterwards. */
  close(): Promise<void> {
    return resources.close({ rid: this.rid })
  }
  /** How an object the page holds is named in an item list. */
  toJSON(): [number, MenuKind] {
    return [this.rid, this.kind]
  }
}

export interface MenuOptions extends MenuItemOptions {
  /** Called with the item's identifier when any item made with this menu is picked. */
  onPick?: MenuPickHandler
}

type Entry = MenuItemEntry | MenuObject

export class Menu extends MenuObject {
  /** Makes a menu with the given items. */
  static async new(options: MenuOptions = {}): Promise<Menu> {
    const { onPick, ...fields } = options
    const channel = new Channel<string>((itemId) => onPick?.(itemId))
    const [rid, id] = await commands.new({ kind: 'Menu', options: withHandler(fields, channel), handler: channel })
    return new Menu(rid, id, 'Menu')
  }

  /** The host's default menu bar (File, Edit, Window, Help). */
  static async default(): Promise<Menu> {
    const [rid, id] = await commands.createDefault()
    return new Menu(rid, id, 'Menu')
  }

  append(items: Entry[]): Promise<void> {
    return commands.append({ rid: this.rid, kind: this.kind, items: items as MenuItemEntry[] })
  }
  prepend(items: Entry[]): Promise<void> {
    return commands.prepend({ rid: this.rid, kind: this.kind, items: items as MenuItemEntry[] })
  }
  insert(items: Entry[], position: number): Promise<void> {
    return commands.insert({ rid: this.rid, kind: this.kind, items: items as MenuItemEntry[], position })
  }
  /** Shows the menu as a pop-up, at `at` or at the pointer. */
  popup(at?: MenuPosition, window?: string): Promise<void> {
    return commands.popup({ rid: this.rid, kind: this.kind, at, window })
  }
  /** Makes the menu the menu bar of `window` (the caller's window without it). */
  async setAsWindowMenu(window?: string): Promise<void> {
    // The menu it replaces stays the page's to close; its reference is not needed here.
    await commands.setAsWindowMenu({ rid: this.rid, window })
  }
}

// Items described in place get the menu's channel too, so every pick reaches `onPick`.
function withHandler(fields: MenuItemOptions, channel: Channel<string>): MenuItemOptions {
  const items = fields.items?.map((entry): MenuItemEntry =>
    Array.isArray(entry) ? entry : withHandler(entry, channel))
  return items ? { ...fields, items, handler: fields.handler ?? channel } : { ...fields, handler: fields.handler ?? channel }
}
