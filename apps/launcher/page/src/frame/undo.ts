// The Undo toast: a removal that can be taken back while its toast shows. Exactly one of the two
// outcomes happens: Undo, or the end of the toast (which makes the removal final).
import { toast } from "sonner";
import { i18n } from "../i18n";

export const UNDO_TOAST_MS = 9_000;

export type UndoChoice = {
  /** Undo was pressed; false when the choice was already made. */
  undo(): boolean;
  /** The toast ended without Undo; false when the choice was already made. */
  expire(): boolean;
};

export function createUndoChoice(onUndo: () => void, onExpire: () => void): UndoChoice {
  let settled = false;
  const settle = (then: () => void) => {
    if (settled) return false;
    settled = true;
    then();
    return true;
  };
  return { undo: () => settle(onUndo), expire: () => settle(onExpire) };
}

export type UndoToastOptions = {
  message: string;
  onUndo: () => void;
  /** The toast ended without Undo. */
  onExpire?: () => void;
  durationMs?: number;
};

/** Shows the toast with its Undo action; answers the choice so a caller can settle it early. */
export function showUndoToast({ message, onUndo, onExpire = () => {}, durationMs = UNDO_TOAST_MS }: UndoToastOptions): UndoChoice {
  const choice = createUndoChoice(onUndo, onExpire);
  toast(message, {
    duration: durationMs,
    className: "undo-toast",
    action: { label: i18n.t("common.undo"), onClick: () => void choice.undo() },
    onAutoClose: () => void choice.expire(),
    onDismiss: () => void choice.expire(),
  });
  return choice;
}
