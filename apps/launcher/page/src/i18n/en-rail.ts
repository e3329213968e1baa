// English texts of the navigation rail's news marker and friends entry.
const rail = {
  rail: {
    newsMarker: "New news",
    friends: {
      title: "Friends",
      signedOut: "Not signed in",
      connecting: "Connecting…",
      none: "No friends yet",
      online: "{{count}} online",
      signedOutBody: "Sign in to the friends service to see your friends, chat with them and play together.",
      noneBody: "Share your friend code to add your first friend.",
      count_one: "{{count}} friend, {{online}} online",
      count_other: "{{count}} friends, {{online}} online",
      waiting_one: "{{count}} request or invite waiting",
      waiting_other: "{{count}} requests or invites waiting",
      state: {
        launcher: "In the launcher",
        playing: "Playing",
        offline: "Offline",
      },
    },
  },
};

export default rail;
