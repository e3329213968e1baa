// A player-name field with its button: the hint below it turns into the launcher's refusal, in
// the player's language, when the name is not taken.
import { useId, useState, type FormEvent, type ReactNode } from "react";

export function PlayerNameForm({
  className,
  initial,
  label,
  hint,
  button,
  unchanged,
  submit,
  children,
}: {
  className: string;
  initial: string;
  label: string;
  hint: string;
  /** The button's text, while saving or not. */
  button: (busy: boolean) => string;
  /** True when the name would change nothing, so the button stays off. */
  unchanged?: (name: string) => boolean;
  /** Sends the name; answers what the field shows afterwards. */
  submit: (name: string) => Promise<string>;
  /** What stands above the field. */
  children?: ReactNode;
}) {
  const [name, setName] = useState(initial);
  const [problem, setProblem] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const inputId = useId();
  const hintId = useId();

  const send = async (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    setBusy(true);
    setProblem(null);
    try {
      setName(await submit(name));
    } catch (error) {
      setProblem(error instanceof Error ? error.message : String(error));
    } finally {
      setBusy(false);
    }
  };

  return (
    <form className={className} onSubmit={(event) => void send(event)}>
      {children}
      <label htmlFor={inputId}>{label}</label>
      <div className="field-row">
        <input
          id={inputId}
          value={name}
          maxLength={32}
          autoComplete="off"
          spellCheck={false}
          aria-describedby={hintId}
          aria-invalid={problem !== null}
          onChange={(event) => setName(event.target.value)}
        />
        <button type="submit" className="button" disabled={busy || (unchanged?.(name) ?? false)}>
          {button(busy)}
        </button>
      </div>
      <p id={hintId} className={problem ? "field-error" : "muted small"} role={problem ? "alert" : undefined}>
        {problem ?? hint}
      </p>
    </form>
  );
}
