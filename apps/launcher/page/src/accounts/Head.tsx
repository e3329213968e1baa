// A player's head: the cached picture when there is one, else the name's first letter.
import type { AccountView } from "../generated/bindings";
import { initial } from "./useAccounts";

export function Head({ account, size = 32 }: { account: Pick<AccountView, "username" | "headUrl"> | null; size?: number }) {
  if (account?.headUrl)
    return <img className="head" src={account.headUrl} alt="" width={size} height={size} />;
  return (
    <span className="head head-letter" aria-hidden="true" style={{ width: size, height: size }}>
      {account ? initial(account.username) : "?"}
    </span>
  );
}
