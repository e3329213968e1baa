// A player's face: the picture a username account chose, else the cached head, else the name's
// first letter.
import type { AccountView } from "../generated/bindings";
import { AvatarPicture, avatarSlug } from "./avatars";
import { initial } from "./useAccounts";

type Face = Pick<AccountView, "username" | "headUrl"> & Partial<Pick<AccountView, "kind" | "avatar">>;

export function Head({ account, size = 32 }: { account: Face | null; size?: number }) {
  const slug = account?.kind ? avatarSlug({ kind: account.kind, avatar: account.avatar ?? null }) : null;
  if (slug) return <AvatarPicture slug={slug} size={size} />;
  if (account?.headUrl)
    return <img className="head" src={account.headUrl} alt="" width={size} height={size} />;
  return (
    <span className="head head-letter" aria-hidden="true" style={{ width: size, height: size }}>
      {account ? initial(account.username) : "?"}
    </span>
  );
}
