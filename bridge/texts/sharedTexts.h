// Texts that the window and the command-line client both show, kept in one
// place so that the two never drift apart. Plain UTF-8, no Qt.
#pragma once

namespace vmTexts {

// Sharing a node's key: "Velmora Key: " + key + "\n" + invitation + download link.
inline constexpr char kVelmoraKeyLabel[] = "Velmora Key: ";
inline constexpr char kShareInvitation[] =
    "Hey, I created a VPN server. Yep. That\u2019s right. With my Velmora Key, you can unblock "
    "firewalls/filters, and watch your favorite shows, movies, videos, and more. Now, click this "
    "link below to connect my server.\n";

// Confirmations asked before a request that cannot be undone.
inline constexpr char kConfirmRemove[] =
    "Are you sure to remove the node? It means you cannot manage your server anymore.";
inline constexpr char kConfirmResetKey[] =
    "Are you sure to reset the key? It means people who are using your server cannot use it "
    "anymore.";
inline constexpr char kConfirmMakePublic[] =
    "Are you sure to change it to public key? The key will be shown on our website.";
inline constexpr char kConfirmMakePrivate[] =
    "Are you sure to change it to private key? The key will be reset automatically.";

// Done messages.
inline constexpr char kRenamed[] = "Rename successfully";
inline constexpr char kRemoved[] = "Remove successfully";
inline constexpr char kKeyReset[] = "Reset successfully";
inline constexpr char kChangedToPublic[] = "Changed to public key";
inline constexpr char kChangedToPrivate[] = "Changed to private key";

// A node's state.
inline constexpr char kActive[] = "Active";
inline constexpr char kInactive[] = "Inactive";
inline constexpr char kPublic[] = "Public";
inline constexpr char kPrivate[] = "Private";
inline constexpr char kPermissionPublic[] = "Permission: Public";
inline constexpr char kPermissionPrivate[] = "Permission: Private";
// Followed by the time text of the refresh.
inline constexpr char kLastRefreshedAt[] = "Last refreshed at ";

// Shown instead of a message when a request failed in the network.
inline constexpr char kNetworkProblem[] =
    "Network error. Please check if your WLAN/Cellular is working.";

}  // namespace vmTexts
