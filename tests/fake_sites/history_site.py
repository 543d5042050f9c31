"""A generated history for the fake sites: BUFF sales, Steam trades and market events made from a
small description (a seed, the counts, a time span), then grown and changed as the description
says, and served page by page as the three sites page them.

The description ("history" file of a route, JSON), every member optional but the counts:

    {"seed": 1, "newest": 1704067200, "span_days": 1095, "offset_hours": 8,
     "sales": 3000, "trades": 6000, "events": 9000,
     "later": [{"days": 30, "sales": 100, "trades": 200, "events": 300}],
     "changes": [{"kind": "change", "history": "events", "before": 1703000000}, ...]}

Items are bought on the market (a purchase event with its purchase), given away in a trade and
sold on BUFF, in that order in time; the rest of each count is filler (trades that only receive,
listings created). "later" adds the same kinds of records after the newest, one step after
another. Changes, applied last, each to the newest record of a history older than "before":
"change" alters a value a reader takes (a sale's price, a trade's given asset id, a purchase's
paid amount), "remove" drops it, "reverse" gives the newest trade with given assets status 12
and adds the trade that hands the items back, "total" lowers the total the site gives by "by".
"""
import json
import os
import random
import threading
import time
from urllib.parse import parse_qs, urlsplit

_cache = {}
_lock = threading.Lock()

BUFF_ROW = (
    '<tr id="sell_order_{asset}">\n'
    '  <td class="t_Left"><div class="pic-cont item-detail-img" data-origin="selling-history" '
    'data-assetid="{asset}" data-goods_id="{goods}"><img src="https://g.fp.ps.netease.com/market/'
    'file/{asset}"></div></td>\n'
    '  <td class="t_Left"><div class="name-cont"><h3><a href="{href}" target="_blank">'
    '<span class="textOne">{name}</span></a></h3><p><span class="c_Gray">磨损: 0.21</span></p>'
    '</div></td>\n'
    '  <td class="t_Left"><strong class="f_Strong"><span data-original-currency="CNY" '
    'data-price="{price}">¥ {price}</span></strong></td>\n'
    '  <td class="t_Left"><span class="c_Gray">出售成功</span></td>\n'
    '  <td class="c_Gray t_Left">{time}</td>\n</tr>\n')
BUFF_PAGE = (
    '<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>出售记录 - BUFF</title></head>\n'
    '<body>\n<div class="user-info"><a class="nav-user">小明的饰品店</a></div>\n'
    '<table class="list_tb">\n<thead><tr><th>饰品</th><th>价格</th><th>时间</th></tr></thead>\n'
    '<tbody class="list_tb_csgo">\n{rows}</tbody>\n</table>\n{after}</body></html>\n')
NAMES = [("AK-47 | Redline (Field-Tested)", "AK-47 | 红线 (久经沙场)"),
         ("AWP | Asiimov (Field-Tested)", "AWP | 二西莫夫 (久经沙场)"),
         ("P250 | Sand Dune (Factory New)", "P250 | 沙丘 (崭新出厂)"),
         ("M4A1-S | Decimator (Minimal Wear)", "M4A1 消音型 | 毁灭者 2000 (略有磨损)"),
         ("Sticker | Team Spirit | Paris 2023", "印花 | Team Spirit | 2023年巴黎锦标赛")]


class History:
    """Records newest first, as each site lists them."""

    def __init__(self, description):
        self.d = description
        self.random = random.Random(description.get("seed", 1))
        self.sales, self.trades, self.events = [], [], []
        self.purchases = {}
        self.classes = {}
        self.totals = {}
        self.next_id = 0
        newest = description["newest"]
        span = description.get("span_days", 1095) * 86400
        self.add(newest - span, newest, description)
        for step in description.get("later", []):
            start = newest
            newest += step["days"] * 86400
            self.add(start, newest, step)
        for change in description.get("changes", []):
            self.apply(change)

    def number(self):
        self.next_id += 1
        return self.next_id

    def add(self, start, end, counts):
        """Records with times in (start, end], then all lists in the sites' order again."""
        sold = counts["sales"]
        for _ in range(sold):
            self.item(start, end)
        for _ in range(counts["trades"] - sold):
            self.trade(self.random.randint(start + 1, end), [], [self.asset()])
        for _ in range(counts["events"] - sold):
            self.event(self.random.randint(start + 1, end), 1, "")
        self.sales.sort(key=lambda s: (s["at"], s["n"]), reverse=True)
        self.trades.sort(key=lambda t: (t["time_init"], int(t["tradeid"])), reverse=True)
        self.events.sort(key=lambda e: (e["time_event"], e["n"]), reverse=True)

    def asset(self):
        n = self.number()
        # Steam names a class the same wherever it appears.
        kind = n % 97
        classid = str(310776000 + kind)
        english, chinese = NAMES[kind % len(NAMES)]
        self.classes[classid + ":302028390"] = english
        return {"appid": 730, "contextid": "2", "assetid": "28%09d" % n, "amount": "1",
                "classid": classid, "instanceid": "302028390", "new_assetid": "29%09d" % n,
                "new_contextid": "2", "chinese": chinese}

    def item(self, start, end):
        """Bought, then given to BUFF's buyer in a trade, then the sale."""
        sold_at = self.random.randint(start + 3, end)
        traded_at = sold_at - self.random.randint(1, 600)
        bought_at = traded_at - self.random.randint(1, 30 * 86400)
        bought = self.asset()
        given = dict(bought, assetid=bought["new_assetid"], new_assetid="30%09d" % self.number())
        listing = str(4181000000000000000 + self.number())
        purchase = str(4282000000000000000 + self.number())
        self.event(bought_at, 4, purchase, listing)
        paid = self.random.randint(100, 50000)
        self.purchases[listing + "_" + purchase] = {
            "listingid": listing, "purchaseid": purchase, "time_sold": bought_at,
            "steamid_purchaser": "76561198000000000", "needs_rollback": 0, "failed": 0,
            "asset": {"currency": 0, "appid": 730, "contextid": "2", "id": "27%09d" % self.number(),
                      "classid": bought["classid"], "instanceid": bought["instanceid"],
                      "amount": "1", "status": 4, "new_id": bought["new_assetid"],
                      "new_contextid": "2"},
            "paid_amount": paid, "paid_fee": paid * 15 // 100, "currencyid": "2001"}
        self.trade(traded_at, [given], [])
        n = self.number()
        self.sales.append({"n": n, "at": sold_at, "asset": given["new_assetid"],
                           "goods": 33960 + n % 50, "href": "/goods/%d?from=market" % (33960 + n % 50),
                           "name": given["chinese"], "price": "%d.%d" % (paid // 15, n % 10)})

    def trade(self, at, given, received):
        tradeid = str(5820347862359000000 + self.number())
        strip = lambda assets: [{k: v for k, v in a.items() if k != "chinese"} for a in assets]
        self.trades.append({"tradeid": tradeid, "steamid_other": "76561198000000001",
                            "time_init": at, "status": 3, "assets_given": strip(given),
                            "assets_received": strip(received)})

    def event(self, at, kind, purchase, listing=None):
        listing = listing or str(4181000000000000000 + self.number())
        self.events.append({"n": self.number(), "listingid": listing, "purchaseid": purchase,
                            "event_type": kind, "time_event": at, "time_event_fraction": 0,
                            "steamid_actor": "76561198000000000",
                            "date_event": time.strftime("%d %b", time.gmtime(at))})

    def apply(self, change):
        kind = change["kind"]
        if kind == "total":
            self.totals[change["history"]] = change["by"]
            return
        if kind == "reverse":
            return self.reverse(change.get("before", float("inf")))
        records = {"sales": self.sales, "trades": self.trades, "events": self.events}[change["history"]]
        times = {"sales": "at", "trades": "time_init", "events": "time_event"}[change["history"]]
        index = next(i for i, r in enumerate(records) if r[times] < change["before"])
        if kind == "remove":
            del records[index]
        elif change["history"] == "sales":
            records[index]["price"] = "0.01"
        elif change["history"] == "trades":
            self.changed_trade(records[index])
        else:
            self.changed_event(records[index])

    def changed_trade(self, trade):
        if trade["assets_given"]:
            trade["assets_given"][0]["new_assetid"] += "9"
        else:
            trade["time_init"] -= 1

    def changed_event(self, event):
        key = event["listingid"] + "_" + event["purchaseid"]
        if key in self.purchases:
            self.purchases[key]["paid_amount"] += 1
        else:
            event["event_type"] = 2

    def reverse(self, before):
        trade = next(t for t in self.trades if t["assets_given"] and t["time_init"] < before)
        trade["status"] = 12
        back = [dict(a, assetid=a["new_assetid"], new_assetid="31%09d" % self.number())
                for a in trade["assets_given"]]
        self.trade(self.trades[0]["time_init"] + 60, [], back)
        self.trades.sort(key=lambda t: (t["time_init"], int(t["tradeid"])), reverse=True)

    def local(self, at):
        offset = self.d.get("offset_hours", 8) * 3600
        return time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(at + offset))


def load(path):
    with _lock:
        stamp = os.stat(path).st_mtime_ns
        cached = _cache.get(path)
        if cached is None or cached[0] != stamp:
            with open(path, encoding="utf-8") as f:
                cached = (stamp, History(json.load(f)))
            _cache[path] = cached
        return cached[1]


def query(target):
    return {k: v[0] for k, v in parse_qs(urlsplit(target).query).items()}


def buff_page(history, q):
    size = int(q.get("page_size", "100"))
    first = (int(q.get("page_num", "1")) - 1) * size
    rows = history.sales[first:first + size]
    if not rows:
        return BUFF_PAGE.format(rows="", after='<p class="nodata">暂无数据</p>\n')
    text = "".join(BUFF_ROW.format(time=history.local(s["at"]), **s) for s in rows)
    return BUFF_PAGE.format(rows=text, after='<div class="pager"><a class="next">下一页</a></div>\n')


def trade_page(history, q):
    at, after = int(q.get("start_after_time", "0")), int(q.get("start_after_tradeid", "0"))
    count = int(q.get("max_trades", "100"))
    first = next((i for i, t in enumerate(history.trades)
                  if (t["time_init"], int(t["tradeid"])) < (at, after)), len(history.trades))
    trades = history.trades[first:first + count]
    descriptions, seen = [], set()
    for trade in trades:
        for asset in trade["assets_given"] + trade["assets_received"]:
            key = asset["classid"] + ":" + asset["instanceid"]
            if key not in seen:
                seen.add(key)
                descriptions.append({"appid": 730, "classid": asset["classid"],
                                     "instanceid": asset["instanceid"], "tradable": 1,
                                     "market_hash_name": history.classes[key],
                                     "name": history.classes[key].split(" (")[0]})
    total = len(history.trades) - history.totals.get("trades", 0)
    response = {"total_trades": total, "more": first + count < len(history.trades),
                "trades": trades, "descriptions": descriptions}
    return json.dumps({"response": response})


def market_page(history, q):
    first, count = int(q.get("start", "0")), int(q.get("count", "10"))
    events = history.events[first:first + count]
    purchases = {}
    for event in events:
        key = event["listingid"] + "_" + event["purchaseid"]
        if key in history.purchases:
            purchases[key] = history.purchases[key]
    total = len(history.events) - history.totals.get("events", 0)
    shown = [{k: v for k, v in e.items() if k != "n"} for e in events]
    return json.dumps({"success": True, "pagesize": count, "total_count": total, "start": first,
                       "events": shown, "purchases": purchases or [], "assets": {}})


def page(path, site, target):
    """The page the site would serve for the request, from the history at the path."""
    history = load(path)
    answer = {"buff": buff_page, "api": trade_page, "community": market_page}[site]
    return answer(history, query(target)).encode("utf-8")
