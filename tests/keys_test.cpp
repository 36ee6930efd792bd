// The one key table: every front finds the same key at the same place.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/common/keys.h"

namespace {

TEST(Keys, EachNameLeadsBackToItsOwnRow) {
    int n = 0;
    const host::KeyRow* rows = host::key_rows(n);
    std::set<std::string> names, doms;
    std::set<int> usages;
    for (int i = 0; i < n; ++i) {
        const host::KeyRow& r = rows[i];
        EXPECT_TRUE(r.key.make >= 1 && r.key.make <= 0x7F) << i;
        if (r.usb) {
            EXPECT_TRUE(usages.insert(r.usb).second) << "usage " << r.usb;
            EXPECT_EQ(host::key_by_usb(r.usb), &r);
        }
        if (r.dom) {
            EXPECT_TRUE(doms.insert(r.dom).second) << r.dom;
            EXPECT_EQ(host::key_by_dom(r.dom), &r);
        }
        if (r.script) {
            EXPECT_TRUE(names.insert(r.script).second) << r.script;
            host::PcKey k;
            ASSERT_TRUE(host::key_by_name(r.script, k)) << r.script;
            EXPECT_EQ(k, r.key) << r.script;
        }
        for (char c : {r.plain, r.shifted}) {
            if (!c) continue;
            host::PcKey k;
            bool shift = false;
            ASSERT_TRUE(host::key_by_char(c, k, shift)) << c;
            EXPECT_EQ(k, r.key) << c;
            EXPECT_EQ(shift, c == r.shifted) << c;
        }
    }
    EXPECT_EQ(host::key_by_usb(0), nullptr);
    EXPECT_EQ(host::key_by_dom("Fn"), nullptr);
}

TEST(Keys, ScriptNamesAndMakeCodes) {
    struct Case { const char* name; bool known; host::PcKey key; } cases[] = {
        {"PgDn", true, {0x51, true}}, {"kp3", true, {0x51, false}}, {"0x51", true, {0x51, false}},
        {"0X7f", true, {0x7F, false}}, {"0x80", false, {}}, {"0x0", false, {}}, {"0x", false, {}},
        {"Q", true, {0x10, false}}, {"-", false, {}}, {"f13", false, {}}, {"ctrl", true, {0x1D, false}},
    };
    for (const Case& c : cases) {
        host::PcKey k;
        EXPECT_EQ(host::key_by_name(c.name, k), c.known) << c.name;
        if (c.known) {
            EXPECT_EQ(k, c.key) << c.name;
        }
    }
}

}  // namespace
