// Tells the backend whether the page has work pending ("page-duties"), so that it does not quit
// under it, and which close behaviour the player chose ("close-choice").
export type Emit = (event: string, payload: unknown) => Promise<void>;

export function createDuties(emit: Emit) {
  const duties = new Set<string>();
  let lastSent: boolean | null = false;

  function report(): void {
    const busy = duties.size > 0;
    if (busy === lastSent) return;
    lastSent = null;
    emit("page-duties", { busy }).then(
      () => {
        lastSent = busy;
      },
      () => {},
    );
  }

  return {
    set(name: string, on: boolean): void {
      if (on === duties.has(name)) return;
      if (on) duties.add(name);
      else duties.delete(name);
      report();
    },
    busy: () => duties.size > 0,
  };
}
