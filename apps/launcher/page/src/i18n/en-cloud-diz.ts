// English texts of the cloud DIZ section, kept as a unit of its own.
const cloudDiz = {
  title: "Cloud DIZ",
  empty: "You have no cloud accounts yet",
  online_one: "{{count}} account online",
  online_other: "{{count}} accounts online",
  settings: {
    issues: {
      nameProtected: "This name is protected.\nChoose another name.",
    },
  },
  cause: {
    network: "The connection dropped",
    server: "The server did not answer",
    other: "Something unknown went wrong",
  },
};

export default cloudDiz;
