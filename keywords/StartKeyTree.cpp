// StartKeyTree.cpp - a radix tree over the start keys' match forms.
#include "keywords/StartKeyTree.h"

#include <algorithm>

namespace Lexigraf {

// Children of one node never share a first byte, so the child matching the first byte is the only
// one that can continue the key; -1 when none. Every non-root label is non-empty, which front()
// needs.
int StartKeyTree::FindChild(int node, char first) const noexcept
{
    for (const int child : FNodes[static_cast<std::size_t>(node)].Children)
        if (FNodes[static_cast<std::size_t>(child)].Label.front() == first)
            return child;
    return -1;
}

// The new node takes the shared prefix and the child's Longest, since every key under the child
// also begins with the shorter prefix. It replaces child in parent's list, and child keeps the
// rest of its label.
int StartKeyTree::Split(int parent, int child, std::size_t common)
{
    const auto mid = static_cast<int>(FNodes.size());
    Node node;
    node.Label = FNodes[static_cast<std::size_t>(child)].Label.substr(0, common);
    node.Longest = FNodes[static_cast<std::size_t>(child)].Longest;
    node.Children.push_back(child);
    FNodes.push_back(std::move(node));
    FNodes[static_cast<std::size_t>(child)].Label.erase(0, common);
    std::vector<int>& siblings = FNodes[static_cast<std::size_t>(parent)].Children;
    *std::find(siblings.begin(), siblings.end(), child) = mid;
    return mid;
}

StartKeyTree::Links StartKeyTree::Add(std::string_view match, std::uint8_t options, int index)
{
    // Node 0 is the root with an empty label; an empty match ends at the root.
    if (FNodes.empty())
        FNodes.emplace_back();
    const auto length = static_cast<std::int16_t>(match.size());

    // Walk down as far as the tree spells the key, splitting a label where the key leaves it.
    std::vector<int> path;
    int node = 0;
    std::size_t pos = 0;
    while (pos < match.size()) {
        path.push_back(node);
        int child = FindChild(node, match[pos]);
        // No child begins with the next byte, so the rest of the key becomes one new leaf.
        if (child < 0) {
            child = static_cast<int>(FNodes.size());
            FNodes.push_back(Node{std::string(match.substr(pos)), {}, 0, {}});
            FNodes[static_cast<std::size_t>(node)].Children.push_back(child);
            node = child;
            break;
        }
        const std::string_view label = FNodes[static_cast<std::size_t>(child)].Label;
        const std::string_view rest = match.substr(pos);
        // common is at least 1 because FindChild matched the first byte, so pos always advances
        // and the walk ends.
        const std::size_t common = static_cast<std::size_t>(
            std::mismatch(label.begin(), label.end(), rest.begin(), rest.end()).first - label.begin());
        // Example: with "abc" in the tree, adding "ab" gives common 2 < 3, which splits it into
        // "ab" with child "c"; the walk then stops at "ab".
        if (common < label.size())
            child = Split(node, child, common);
        node = child;
        pos += common;
    }

    Node& terminal = FNodes[static_cast<std::size_t>(node)];
    Links links;
    // terminal.Longest still covers only the earlier keys: in the example it is 3, so "ab" gets
    // LongestStartLen 3. A fresh leaf has 0 and gets its own length.
    links.LongestStartLen = std::max(length, terminal.Longest);
    const auto same = std::find_if(terminal.FirstByOptions.begin(), terminal.FirstByOptions.end(),
                                   [options](const auto& entry) { return entry.first == options; });
    // Only the first entry per options value is recorded; later equal keys link to it.
    if (same != terminal.FirstByOptions.end())
        links.FirstSameStart = same->second;
    else
        terminal.FirstByOptions.emplace_back(options, index);

    path.push_back(node);
    // Every node on the path, the terminal included, now has this key under its prefix.
    for (const int onPath : path) {
        std::int16_t& longest = FNodes[static_cast<std::size_t>(onPath)].Longest;
        longest = std::max(longest, length);
    }
    return links;
}

} // namespace Lexigraf
