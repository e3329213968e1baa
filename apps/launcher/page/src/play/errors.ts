// What a failed Play offers the player, by the error's code.
export type PlayErrorAction =
  | "none"
  | "signIn"
  | "addAccount"
  | "settingsData"
  | "copyDetails"
  | "troubleshoot";

export function playErrorAction(code: string): PlayErrorAction {
  if (code === "DUNYA-ACIK") return "none";
  if (code.startsWith("MSA-") || code === "KC-YOK") return "signIn";
  if (code === "HESAP-YOK") return "addAccount";
  if (code === "DISK-DOLU") return "settingsData";
  if (code === "OYUN-ACIK" || code === "TASI-SURUYOR" || code === "IPTAL") return "copyDetails";
  return "troubleshoot";
}

/** The message without its closing "try again", since the toast's action does that. */
export function withoutRetry(message: string): string {
  return message.replace(/\s*(Tekrar dene|Try again)\.?\s*$/u, "").trimEnd();
}
