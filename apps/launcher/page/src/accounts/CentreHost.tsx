// Where the account centre opens over the frame: it follows Play's requests while mounted and
// shows the centre when it is open, unless the onboarding covers everything.
import { useEffect } from "react";
import { useStore } from "zustand";
import { AccountCentre } from "./AccountCentre";
import { centre } from "./centre";
import { followPlayRequests } from "./fromPlay";

export function AccountCentreHost({ covered = false }: { covered?: boolean }) {
  const open = useStore(centre, (state) => state.open);
  useEffect(() => followPlayRequests(), []);
  return open && !covered ? <AccountCentre /> : null;
}
