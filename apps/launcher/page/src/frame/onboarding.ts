// The first start's steps: which of them the player sees, and what finishing does.
export type OnboardingStep = "welcome" | "legacy" | "import" | "account" | "zorvanta";

export const FRESH_START_KEY = "zr.freshStart";

export type OnboardingFacts = {
  /** The earlier launcher's data was found. */
  legacyFound: boolean;
  /** The reset marker says the player started afresh on purpose. */
  freshStart: boolean;
  /** Another launcher's data was found. */
  otherLaunchers: boolean;
};

export function onboardingSteps(facts: OnboardingFacts): OnboardingStep[] {
  const steps: OnboardingStep[] = ["welcome"];
  if (facts.legacyFound && !facts.freshStart) steps.push("legacy");
  if (facts.otherLaunchers) steps.push("import");
  steps.push("account", "zorvanta");
  return steps;
}

/** Inside the launcher the onboarding shows until it is done; in a browser only when asked for. */
export function showsOnboarding(onboarded: boolean, inShell: boolean, search: string): boolean {
  if (onboarded) return false;
  return inShell || new URLSearchParams(search).has("onboarding");
}

export type FinishDeps = {
  selectedInstanceId: string | null;
  selectInstance(id: string): void;
  setDone(): void;
  removeFreshStart(): void;
  goHome(): void;
};

/** Finishing: the prepared instance becomes the selected one, the onboarding is marked done. */
export function finishOnboarding(prepared: string | null, deps: FinishDeps): void {
  if (prepared !== null) deps.selectInstance(prepared);
  deps.setDone();
  deps.removeFreshStart();
  deps.goHome();
}

/** Skipping: the official instance is made ready and selected when nothing is, then finishing. */
export async function skipOnboarding(ensureOfficial: () => Promise<{ id: string }>, deps: FinishDeps): Promise<void> {
  let prepared: string | null = null;
  try {
    const official = await ensureOfficial();
    if (deps.selectedInstanceId === null) prepared = official.id;
  } catch {
    // the player can make it later from the library
  }
  finishOnboarding(prepared, deps);
}

/** Reads the reset marker without letting a storage failure stop the page. */
export function readFreshStart(storage: Pick<Storage, "getItem"> | undefined): boolean {
  try {
    return storage?.getItem(FRESH_START_KEY) === "1";
  } catch {
    return false;
  }
}
