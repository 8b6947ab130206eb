// StartKeyTree.h - the start keys of a list in a prefix tree, so a new key finds its links to the earlier
// ones in the time of its own length instead of a walk over every entry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Lexigraf {

class StartKeyTree {
public:
    struct Links {
        int FirstSameStart = -1;          // first earlier key with equal options and match; -1 when none
        std::int16_t LongestStartLen = 0; // greatest length of this key and the earlier ones it begins
    };

    // Adds the match form of entry index (its length fits 16 bits) and returns its links to the keys
    // added before.
    Links Add(std::string_view match, std::uint8_t options, int index);
    void Clear() noexcept { FNodes.clear(); }

private:
    // A node stands for the prefix spelled by the labels from the root down to it.
    struct Node {
        std::string Label;
        std::vector<int> Children;
        // Greatest length among the keys that begin with this node's prefix.
        std::int16_t Longest = 0;
        // Per options value, the first entry whose key is exactly this prefix.
        std::vector<std::pair<std::uint8_t, int>> FirstByOptions;
    };

    [[nodiscard]] int FindChild(int node, char first) const noexcept;
    // Cuts child's label after common bytes; returns the new node between parent and child.
    int Split(int parent, int child, std::size_t common);

    std::vector<Node> FNodes;
};

} // namespace Lexigraf
