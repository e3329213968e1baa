// Play asks the account centre to open when a play needs an account: at adding one, or at the
// sign-in of the account whose session ran out. The request is taken once and cleared.
import { accountCentre, type AccountCentreRequest } from "../play/surfaces";
import { openAccountCentre, type CentreView } from "./centre";

/** The centre's view for Play's request; a sign-in for no known account opens the list. */
export function viewForPlayRequest(request: AccountCentreRequest): CentreView {
  if (request.mode === "add") return { kind: "add" };
  return request.accountId ? { kind: "signIn", accountId: request.accountId } : { kind: "list" };
}

/** Opens the account centre on each request Play makes; returns the unsubscribe. */
export function followPlayRequests(): () => void {
  const take = (request: AccountCentreRequest | null) => {
    if (!request) return;
    accountCentre.setState({ request: null });
    openAccountCentre(viewForPlayRequest(request));
  };
  take(accountCentre.getState().request);
  return accountCentre.subscribe((state) => take(state.request));
}
