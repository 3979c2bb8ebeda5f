#!/usr/bin/env python3
"""The page on which each entry of an audit-trail printout begins, from the
measured heights of its lines, as an independent model of the layout:
entries laid out one after another on pages, an entry that does not fit
split before the change (or the reason) that passes the page's end, less
than three lines left beginning the entry on the next page.

  trail_pages.py < heights.json
      input: {"page": [top, bottom], "top": first free y, "ch": line
      height, "entries": [{"changes": [h, ...], "reason": h}, ...]};
      prints the 0-based page of each entry's first part, one a line.
"""

import json
import sys


def height(top, bottom):
    return bottom - top + 1 if bottom >= top else bottom - top - 1


class Pages:
    def __init__(self, page, top):
        self.page_top, self.page_bottom = page
        self.top = top
        self.count = 1
        self.last_new_page = False

    def free(self):
        return height(self.top, self.page_bottom)

    def new_page(self):
        self.top = self.page_top
        self.count += 1
        self.last_new_page = True

    def add(self, top, bottom):
        """An item placed from top to bottom; its page."""
        if height(top, bottom) > self.free():
            if self.last_new_page:
                self.top = self.page_top
            else:
                self.new_page()
        if top < self.top:
            bottom += self.top - top
            top = self.top
        self.top = bottom
        self.last_new_page = False
        return self.count - 1


def layout(spec):
    ch = spec["ch"]
    pages = Pages(spec["page"], spec["top"])
    first_pages = []
    for entry in spec["entries"]:
        if pages.free() < 3 * ch:
            pages.new_page()
        top = pages.top
        free = pages.free()
        used = ch
        part = []
        first = None

        def close():
            nonlocal top, free, used, part, first
            page = pages.add(top, top + used - 1)
            first = page if first is None else first
            pages.new_page()
            top, free, used, part = pages.top, pages.free(), ch, []

        for h in entry["changes"]:
            if free < used + h:
                close()
            used += h
            part.append(h)
        r = ch // 4 + entry["reason"]
        if free < used + r:
            close()
        used += r
        if used + ch <= free:
            used += ch
        page = pages.add(top, top + used - 1)
        first_pages.append(page if first is None else first)
    return first_pages


def main():
    for page in layout(json.load(sys.stdin)):
        print(page)


if __name__ == "__main__":
    main()
